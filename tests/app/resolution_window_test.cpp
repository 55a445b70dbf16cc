/*
 * Tests the resolution window that the main window's export action opens: its fixed layout, the
 * preset buttons, how the typed size is checked, and the export that follows through the save
 * dialog, the imaging engine and the file writer. SetUp triggers the export action and finds the
 * new window among the main window's children. Each test fills the two boxes and clicks the
 * confirm button, then reads the result from the caption, from the fake services' records (save
 * dialogs opened, paths written, paths shown) and from files in a temporary folder. A refused or
 * failed export changes the caption and leaves the window open. A finished export closes and
 * deletes the window, which Closed detects.
 */
#include "resolution_window.h"

#include "bmp_pixels.h"
#include "main_window_fixture.h"
#include "recording_fake.h"
#include "whole_number_edit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>

namespace quillory {
namespace {

// The caption the window opens with. Tests that run several cases put it back before each case, so
// that every case must set any other caption itself.
const QString kCaption = QStringLiteral("你的手机分辨率是多少？（像素）");
// The caption a confirm click sets when the typed width or height is not a whole number above
// zero.
const QString kSizeRefused = QStringLiteral("分辨率的宽和高必须大于0！");

class ResolutionWindowTest : public MainWindowFixture {
protected:
    // The base SetUp must run first because it creates window_. The ASSERT stops the test here if
    // the export action opened no window, so no test body runs against a null pointer.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        window_->ExportAction()->trigger();
        // findChild returns the first match. A reopened window is only found reliably once the
        // earlier one is deleted, and Closed takes care of that.
        resolution_ = window_->findChild<ResolutionWindow*>();
        ASSERT_NE(resolution_, nullptr);
    }

    // The boxes are found by object name. Throughout these tests 编辑框1 is read as the height and
    // 编辑框2 as the width.
    QLineEdit* HeightBox() const { return resolution_->findChild<QLineEdit*>(QStringLiteral("编辑框1")); }
    QLineEdit* WidthBox() const { return resolution_->findChild<QLineEdit*>(QStringLiteral("编辑框2")); }
    QPushButton* Button(const QString& name) const { return resolution_->findChild<QPushButton*>(name); }

    // 按钮6 is the button under both boxes that starts the export.
    void Confirm() { QTest::mouseClick(Button(QStringLiteral("按钮6")), Qt::LeftButton); }

    // Whether the window closed and went away, as it does after an export.
    bool Closed()
    {
        // Closing the window only queues its deletion. Delivering the pending deferred deletes
        // destroys it now, and that nulls the QPointer. Without this step, a window that had
        // closed would still look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return resolution_.isNull();
    }

    QString PathOf(const QString& name) const { return folder_.filePath(name); }

    // A temporary folder per test, removed with the fixture, so exported files from one test never
    // meet another's.
    QTemporaryDir folder_;
    // A guarded pointer, so the window's deletion shows as null instead of leaving a dangling
    // pointer. Tests that reopen the window assign the new one here.
    QPointer<ResolutionWindow> resolution_;
};

TEST_F(ResolutionWindowTest, OpensModalOwnedAndEmpty)
{
    EXPECT_EQ(resolution_->windowTitle(), kCaption);
    EXPECT_EQ(resolution_->parentWidget(), window_.get());
    EXPECT_EQ(resolution_->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(resolution_->isVisible());
    EXPECT_EQ(resolution_->size(), QSize(466, 130));
    // Equal minimum and maximum sizes mean the window cannot be resized away from 466 x 130.
    EXPECT_EQ(resolution_->minimumSize(), resolution_->maximumSize());
    EXPECT_FALSE(resolution_->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(resolution_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(HeightBox()->text().isEmpty());
    EXPECT_TRUE(WidthBox()->text().isEmpty());
    EXPECT_NE(qobject_cast<WholeNumberEdit*>(HeightBox()), nullptr);
    EXPECT_NE(qobject_cast<WholeNumberEdit*>(WidthBox()), nullptr);
}

TEST_F(ResolutionWindowTest, ControlsSitWhereTheWindowPutsThem)
{
    const struct {
        const char16_t* name;
        QRect geometry;
        const char16_t* text;
    } controls[] = {
        {u"标签1", {10, 10, 45, 24}, u"高度："},
        {u"编辑框1", {55, 10, 80, 24}, u""},
        {u"标签2", {10, 40, 45, 24}, u"宽度："},
        {u"编辑框2", {55, 40, 80, 24}, u""},
        {u"按钮6", {10, 70, 125, 50}, u"确定"},
    };
    // Each control is checked for its parent, geometry and text. A widget that is none of the
    // three cast types is compared as an empty text.
    for (const auto& control : controls) {
        const QString name = QString::fromUtf16(control.name);
        QWidget* widget = resolution_->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        EXPECT_EQ(widget->parentWidget(), resolution_.data());
        EXPECT_EQ(widget->geometry(), control.geometry) << name.toStdString();
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        if (auto* box = qobject_cast<QLineEdit*>(widget))
            text = box->text();
        if (auto* button = qobject_cast<QPushButton*>(widget))
            text = button->text();
        EXPECT_EQ(text, QString::fromUtf16(control.text)) << name.toStdString();
    }
    // 按钮9 is a preset button. It shares the labels' and confirm button's font, while the height
    // box keeps the application font (checked below).
    for (const char16_t* name : {u"标签1", u"标签2", u"按钮6", u"按钮9"}) {
        const QFont font = resolution_->findChild<QWidget*>(QString::fromUtf16(name))->font();
        EXPECT_EQ(font.family(), QStringLiteral("微软雅黑"));
        EXPECT_EQ(font.pixelSize(), 12);
    }
    EXPECT_EQ(HeightBox()->font().family(), QApplication::font().family());
}

TEST_F(ResolutionWindowTest, PresetsFillWidthThenHeight)
{
    const struct {
        const char16_t* name;
        const char16_t* caption;
        QRect geometry;
        const char* height;
        const char* width;
    } presets[] = {
        {u"按钮1", u"960×640(iPhone 4)", {146, 10, 150, 24}, "960", "640"},
        {u"按钮2", u"1136×640(iPhone 5)", {306, 10, 150, 24}, "1136", "640"},
        {u"按钮3", u"1704×960(iPhone 6)", {145, 70, 150, 24}, "1704", "960"},
        {u"按钮4", u"1920×1080(Galaxy S5)", {146, 100, 150, 24}, "1920", "1080"},
        {u"按钮5", u"1280×720(Ascend P6)", {146, 40, 150, 24}, "1280", "720"},
        {u"按钮7", u"2560x1440(nubia Z7)", {305, 100, 150, 24}, "2560", "1440"},
        {u"按钮8", u"1280x768(Lumia 1020)", {305, 40, 150, 24}, "1280", "768"},
        {u"按钮9", u"1800x1080(魅族 MX3)", {305, 70, 150, 24}, "1800", "1080"},
    };
    // Each preset fills both boxes. For example, 按钮4 puts 1920 in the height box and 1080 in the
    // width box, so the caption lists the height first.
    for (const auto& preset : presets) {
        const QString name = QString::fromUtf16(preset.name);
        QPushButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        EXPECT_EQ(button->text(), QString::fromUtf16(preset.caption));
        EXPECT_EQ(button->geometry(), preset.geometry) << name.toStdString();

        // The width box is written first: whatever listens sees the new width
        // beside the old height.
        QString heightWhenWidthChanged;
        // Every textChanged of the width box records the height at that moment, and the last
        // record wins. Clearing the width can fire the signal too, but the click's own emission
        // comes after it. If the preset wrote the height first, the record would show the preset
        // height instead of "1".
        auto connection = QObject::connect(
            WidthBox(), &QLineEdit::textChanged, [&] { heightWhenWidthChanged = HeightBox()->text(); });
        HeightBox()->setText(QStringLiteral("1"));
        WidthBox()->clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QObject::disconnect(connection);
        EXPECT_EQ(heightWhenWidthChanged, QStringLiteral("1")) << name.toStdString();
        EXPECT_EQ(HeightBox()->text(), QString::fromUtf8(preset.height)) << name.toStdString();
        EXPECT_EQ(WidthBox()->text(), QString::fromUtf8(preset.width)) << name.toStdString();
    }
    // The counter covers every click in the loop, so no preset may open a save dialog.
    EXPECT_EQ(services_.saveDialogsOpened, 0) << "a preset alone exports nothing";
    EXPECT_EQ(resolution_->windowTitle(), kCaption);
}

TEST_F(ResolutionWindowTest, RefusesASizeThatIsNotAboveZero)
{
    const struct {
        const char16_t* height;
        const char16_t* width;
    } sizes[] = {
        {u"", u""},
        {u"1920", u""},
        {u"1920", u"0"},
        {u"0", u"1080"},
        {u"-1920", u"1080"},
        {u"1920", u"-5"},
        {u"abc", u"1080"},
        {u"1920", u"x1080"},
    };
    // Refused inputs are empty boxes, zero, negative numbers, and text that does not start with a
    // digit. "1080abc" is accepted elsewhere, so only the leading characters matter.
    for (const auto& size : sizes) {
        resolution_->setWindowTitle(kCaption);
        HeightBox()->setText(QString::fromUtf16(size.height));
        WidthBox()->setText(QString::fromUtf16(size.width));
        Confirm();
        // The window must stay open on a refusal, so the user can correct the size.
        EXPECT_EQ(resolution_->windowTitle(), kSizeRefused)
            << QString::fromUtf16(size.height).toStdString() << " x " << QString::fromUtf16(size.width).toStdString();
        EXPECT_TRUE(resolution_->isVisible());
    }
    EXPECT_EQ(services_.saveDialogsOpened, 0);
    EXPECT_TRUE(services_.writtenPaths.empty());
}

TEST_F(ResolutionWindowTest, ACancelledSaveKeepsTheWindowAndItsValues)
{
    HeightBox()->setText(QStringLiteral("１９２０"));
    WidthBox()->setText(QStringLiteral("1080abc"));
    // A null answer plays a save dialog the user cancelled.
    services_.saveAnswers = {std::nullopt};
    Confirm();
    // Full-width digits are read as 1920 and "1080abc" as 1080. A save dialog opening proves the
    // size passed the check.
    EXPECT_EQ(services_.saveDialogsOpened, 1) << "full-width and pasted digits make a valid size";
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(resolution_->isVisible());
    EXPECT_EQ(resolution_->windowTitle(), kCaption);
    // The boxes keep the text exactly as typed; the reading does not rewrite them.
    EXPECT_EQ(HeightBox()->text(), QStringLiteral("１９２０"));
    EXPECT_EQ(WidthBox()->text(), QStringLiteral("1080abc"));
    EXPECT_TRUE(services_.writtenPaths.empty());
    EXPECT_TRUE(services_.shownPaths.empty());
}

TEST_F(ResolutionWindowTest, ThePresetExportsAFullSizeBmpAndShowsIt)
{
    const QString path = PathOf(QStringLiteral("背景 #1.bmp"));
    // The path holds a space, a '#' and non-ASCII characters, so the whole name must reach the
    // file writer intact.
    services_.saveAnswers = {path};
    QTest::mouseClick(Button(QStringLiteral("按钮4")), Qt::LeftButton);
    Confirm();

    const QByteArray file = ReadWholeFile(path);
    const std::optional<BmpHeader> header = ReadBmpHeader(file);
    ASSERT_TRUE(header) << "a BMP file was written";
    // The preset gives the width 1080 and the height 1920. At 32 bits per pixel, the header's file
    // size must equal what was written: 54 + 1080 × 1920 × 4 = 8,294,454 bytes.
    EXPECT_EQ(header->width, 1080);
    EXPECT_EQ(header->height, 1920);
    EXPECT_EQ(header->bitsPerPixel, 32);
    EXPECT_EQ(header->fileSize, static_cast<std::uint32_t>(file.size()));
    const QImage picture = QImage::fromData(file, "BMP");
    ASSERT_EQ(picture.size(), QSize(1080, 1920));
    // The left half (x 0 to 539) is the pink background and the right half (x 540 to 1079) is
    // light green. FirstPixelNotOf answers "" when every pixel in the rectangle matches.
    EXPECT_EQ(FirstPixelNotOf(picture, QRect(0, 0, 540, 1920), kPink), "");
    EXPECT_EQ(FirstPixelNotOf(picture, QRect(540, 0, 540, 1920), kLightGreen), "");

    // Opening the exported file is requested exactly once, with the same path, and only after the
    // export has succeeded.
    EXPECT_EQ(services_.shownPaths, std::vector<QString>{path});
    EXPECT_TRUE(Closed());
}

TEST_F(ResolutionWindowTest, TheExtensionChoosesTheFileFormat)
{
    const struct {
        const char* name;
        QByteArray signature;
        const char* reader; // Qt's name for the format, to read the picture back
    } exports[] = {
        {"背景.png", QByteArray("\x89PNG\r\n\x1A\n", 8), "PNG"},
        {"背景.JPG", QByteArray("\xFF\xD8\xFF", 3), "JPEG"},
        {"背景.jpeg", QByteArray("\xFF\xD8\xFF", 3), "JPEG"},
        {"背景.gif", QByteArray("GIF8", 4), "GIF"},
        {"背景.tif", QByteArray("II*\0", 4), "TIFF"},
        {"背景.TIFF", QByteArray("II*\0", 4), "TIFF"},
        {"背景.Bmp", QByteArray("BM", 2), "BMP"},
        {"背景", QByteArray("BM", 2), "BMP"},
    };
    // A successful export closes the window, so each row reopens it through the export action
    // before filling in 64 high by 48 wide.
    for (const auto& row : exports) {
        SCOPED_TRACE(row.name);
        window_->ExportAction()->trigger();
        resolution_ = window_->findChild<ResolutionWindow*>();
        ASSERT_NE(resolution_, nullptr);
        const QString path = PathOf(QString::fromUtf8(row.name));
        services_.saveAnswers = {path};
        HeightBox()->setText(QStringLiteral("64"));
        WidthBox()->setText(QStringLiteral("48"));
        Confirm();
        // The extension is matched without regard to case, and a name with no extension gives a
        // BMP.
        EXPECT_TRUE(Closed()) << resolution_->windowTitle().toStdString();

        const QByteArray file = ReadWholeFile(path);
        EXPECT_TRUE(file.startsWith(row.signature)) << file.left(8).toHex().toStdString();
        const QImage picture = QImage::fromData(file, row.reader);
        // A row is skipped only when the picture did not load and this Qt build has no reader for
        // the format. A format Qt can read must decode to the requested size.
        if (picture.isNull() && !QImageReader::supportedImageFormats().contains(QByteArray(row.reader).toLower()))
            continue; // this Qt build cannot read the format back
        ASSERT_EQ(picture.size(), QSize(48, 64));
        // JPEG is lossy, so its colours are not compared. Pixels (0, 63) and (47, 63) are the
        // bottom corners of the pink and green halves.
        if (QByteArray(row.reader) != "JPEG") {
            // Lossless formats keep the two backgrounds exactly.
            EXPECT_EQ(picture.pixel(0, 63), kPink);
            EXPECT_EQ(picture.pixel(47, 63), kLightGreen);
        }
    }
    // Each of the eight exports asked for its file to be shown.
    EXPECT_EQ(services_.shownPaths.size(), std::size(exports));
}

// An engine without a TIFF encoder, as the recording fake plays one: the
// picture is drawn, but no TIFF file can be made of it.
TEST_F(ResolutionWindowTest, AFormatThatCannotBeEncodedTouchesNoFile)
{
    const QString existing = PathOf(QStringLiteral("existing.tif"));
    const QString fresh = PathOf(QStringLiteral("fresh.TIFF"));
    {
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    for (const QString& path : {existing, fresh}) {
        SCOPED_TRACE(path.toStdString());
        // Each fake engine lives for one iteration. Its status makes GdipSaveImageToStream answer
        // NotImplemented, so drawing succeeds but no encoded bytes come back.
        testing::RecordingFake engine;
        engine.SetStatus("GdipSaveImageToStream", NotImplemented);
        services_.saveAnswers = {path};
        HeightBox()->setText(QStringLiteral("20"));
        WidthBox()->setText(QStringLiteral("10"));
        Confirm();
        // A single call per confirm shows the failure came from the encoding step, after the
        // picture had been drawn.
        ASSERT_EQ(engine.CallsTo("GdipSaveImageToStream").size(), 1u) << "the picture was drawn and offered";
        // The caption joins a prefix naming the format with the engine's reason. The window stays
        // open, so the second iteration reuses it.
        EXPECT_EQ(resolution_->windowTitle(),
            QStringLiteral("无法保存为TIFF格式，文件没有写入：the imaging engine has no TIFF encoder"));
        EXPECT_FALSE(Closed());
    }
    // Neither an existing file nor a new name is touched when encoding fails.
    EXPECT_EQ(ReadWholeFile(existing), QByteArray("old contents"));
    EXPECT_FALSE(QFile::exists(fresh));
    // The writer is never reached without encoded bytes, unlike a write failure, which records the
    // attempted path.
    EXPECT_TRUE(services_.writtenPaths.empty()) << "nothing is written without an encoded picture";
    EXPECT_TRUE(services_.shownPaths.empty());
}

TEST_F(ResolutionWindowTest, FullWidthDigitsReadAsTheSize)
{
    const QString path = PathOf(QStringLiteral("full-width.bmp"));
    services_.saveAnswers = {path};
    HeightBox()->setText(QStringLiteral("１９２０"));
    WidthBox()->setText(QStringLiteral("1080abc"));
    // Same inputs as the cancelled-save test, carried through to a file: the height comes from the
    // full-width digits and the width from the leading digits of "1080abc".
    Confirm();
    const std::optional<BmpHeader> header = ReadBmpHeader(ReadWholeFile(path));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 1080);
    EXPECT_EQ(header->height, 1920);
}

TEST_F(ResolutionWindowTest, NoShowRequestWhenTheOptionIsOff)
{
    // Other tests expect a show request after export. Triggering this action once turns that
    // request off, while the export itself still happens.
    window_->OpenAfterExportAction()->trigger();
    const QString path = PathOf(QStringLiteral("quiet.bmp"));
    services_.saveAnswers = {path};
    HeightBox()->setText(QStringLiteral("40"));
    WidthBox()->setText(QStringLiteral("30"));
    Confirm();
    EXPECT_TRUE(ReadBmpHeader(ReadWholeFile(path))) << "the export itself happened";
    EXPECT_TRUE(services_.shownPaths.empty());
    EXPECT_TRUE(Closed());
}

TEST_F(ResolutionWindowTest, ExportingOverAFileReplacesItCompletely)
{
    const QString path = PathOf(QStringLiteral("old.bmp"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 4 << 20 is 4,194,304 bytes of 'x'. The new BMP is only 54 + 10 × 20 × 4 = 854 bytes, so
        // any leftover tail of the old file would show as "xxxx".
        old.write(QByteArray(4 << 20, 'x'));
    }
    services_.saveAnswers = {path};
    HeightBox()->setText(QStringLiteral("20"));
    WidthBox()->setText(QStringLiteral("10"));
    Confirm();

    const QByteArray file = ReadWholeFile(path);
    const std::optional<BmpHeader> header = ReadBmpHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 10);
    EXPECT_EQ(header->height, 20);
    EXPECT_EQ(header->fileSize, static_cast<std::uint32_t>(file.size()));
    EXPECT_FALSE(file.contains("xxxx")) << "nothing of the old file is left";
    // Hidden entries are listed too, so no temporary file may remain beside the result.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.bmp"});
    EXPECT_TRUE(Closed());
}

TEST_F(ResolutionWindowTest, ASizeThatCannotBeRenderedTouchesNoFile)
{
    const QString existing = PathOf(QStringLiteral("existing.bmp"));
    const QString fresh = PathOf(QStringLiteral("fresh.bmp"));
    {
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // 100000 x 100000 pixels of 4 bytes is far past what one bitmap may hold.
    for (const QString& path : {existing, fresh}) {
        services_.saveAnswers = {path};
        HeightBox()->setText(QStringLiteral("100000"));
        WidthBox()->setText(QStringLiteral("100000"));
        Confirm();
        EXPECT_NE(resolution_->windowTitle(), kCaption) << "the user is told";
        EXPECT_TRUE(resolution_->windowTitle().contains(QStringLiteral("没有写入")))
            << resolution_->windowTitle().toStdString();
        EXPECT_FALSE(Closed());
    }
    EXPECT_EQ(ReadWholeFile(existing), QByteArray("old contents"));
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_TRUE(services_.writtenPaths.empty()) << "nothing is written without a picture";
    EXPECT_TRUE(services_.shownPaths.empty());
}

TEST_F(ResolutionWindowTest, AnUnwritableFolderTellsTheUserWhy)
{
    {
        QFile notAFolder(PathOf(QStringLiteral("not-a-folder")));
        ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    }
    const QString path = PathOf(QStringLiteral("not-a-folder/picture.bmp"));
    services_.saveAnswers = {path};
    HeightBox()->setText(QStringLiteral("20"));
    WidthBox()->setText(QStringLiteral("10"));
    Confirm();

    // Unlike a render or encode failure, a write failure is only known after trying, so the path
    // does appear among the written paths.
    EXPECT_EQ(services_.writtenPaths, std::vector<QString>{path});
    EXPECT_TRUE(resolution_->windowTitle().startsWith(QStringLiteral("文件没有写入：")))
        << resolution_->windowTitle().toStdString();
    // The caption must carry a reason after the prefix, not the prefix alone.
    EXPECT_GT(resolution_->windowTitle().size(), QStringLiteral("文件没有写入：").size()) << "the reason follows";
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(services_.shownPaths.empty());
    // Only the plain file remains in the folder; no temporary file is left behind.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"not-a-folder"});
}

TEST_F(ResolutionWindowTest, AFailedWriteNamesTheReasonAndShowsNothing)
{
    // writeFailure makes the fake writer fail with this reason, which the caption must repeat
    // exactly after its prefix.
    services_.writeFailure = QStringLiteral("磁盘已满");
    services_.saveAnswers = {PathOf(QStringLiteral("full.bmp"))};
    HeightBox()->setText(QStringLiteral("20"));
    WidthBox()->setText(QStringLiteral("10"));
    Confirm();
    EXPECT_EQ(resolution_->windowTitle(), QStringLiteral("文件没有写入：磁盘已满"));
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(services_.shownPaths.empty());
}

TEST_F(ResolutionWindowTest, EscClosesIt)
{
    // Escape in a box closes and deletes the window without opening a save dialog.
    QTest::keyClick(HeightBox(), Qt::Key_Escape);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(services_.saveDialogsOpened, 0);
}

TEST_F(ResolutionWindowTest, EachOpeningStartsAfresh)
{
    HeightBox()->setText(QStringLiteral("1920"));
    // With the width empty the size is refused, so the caption changes. The reopened window must
    // show the opening caption and empty boxes, not what the deleted one held.
    Confirm(); // refused: leaves the caption changed
    resolution_->close();
    ASSERT_TRUE(Closed());
    window_->ExportAction()->trigger();
    resolution_ = window_->findChild<ResolutionWindow*>();
    ASSERT_NE(resolution_, nullptr);
    EXPECT_EQ(resolution_->windowTitle(), kCaption);
    EXPECT_TRUE(HeightBox()->text().isEmpty());
}

} // namespace
} // namespace quillory
