#include "file_writing.h"

#include "bmp_pixels.h"

#include "../cli/device_node.h"
#include "../cli/pipe_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quillory {
namespace {

Bytes BytesOf(const QByteArray& data)
{
    return Bytes(data.begin(), data.end());
}

void WriteRaw(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Bytes that show a reordered, repeated or missing stretch.
QByteArray Pattern(int size)
{
    QByteArray data(size, '\0');
    for (int index = 0; index < size; ++index)
        data[index] = static_cast<char>((index * 7 + index / 251) & 0xFF);
    return data;
}

class FileWritingTest : public testing::Test {
protected:
    QString PathOf(const QString& name) const { return folder_.filePath(name); }
    std::string NativePathOf(const QString& name) const { return QFile::encodeName(PathOf(name)).toStdString(); }
    QTemporaryDir folder_;
};

TEST_F(FileWritingTest, WritesANewFileExactly)
{
    const QByteArray data("BM\0\1\2\3", 6);
    const FileWriteResult result = WriteFileReplacing(PathOf("new.bmp"), BytesOf(data));
    EXPECT_TRUE(result.written) << result.error.toStdString();
    EXPECT_EQ(ReadWholeFile(PathOf("new.bmp")), data);
    EXPECT_EQ(Entries(folder_.path()), QStringList{"new.bmp"});
}

TEST_F(FileWritingTest, ReplacesALongerFileCompletelyWithANewFile)
{
    const QString path = PathOf("old.bmp");
    WriteRaw(path, QByteArray(1 << 20, 'x'));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    struct stat before { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

    const QByteArray data("short");
    ASSERT_TRUE(WriteFileReplacing(path, BytesOf(data)).written);

    EXPECT_EQ(ReadWholeFile(path), data);
    // A new file took the old one's place: a reader of the old file never saw
    // it truncated or half rewritten.
    struct stat after { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u) << "the replacement keeps the file's permissions";
    EXPECT_EQ(Entries(folder_.path()), QStringList{"old.bmp"});
}

TEST_F(FileWritingTest, WritingThroughALinkReplacesTheFileItNames)
{
    const QString target = PathOf("picture.bmp");
    WriteRaw(target, "old");
    ASSERT_TRUE(QFile::link("picture.bmp", PathOf("link.bmp")));

    const QByteArray data("new");
    ASSERT_TRUE(WriteFileReplacing(PathOf("link.bmp"), BytesOf(data)).written);

    EXPECT_EQ(QFileInfo(PathOf("link.bmp")).symLinkTarget(), target) << "the link is still a link";
    EXPECT_EQ(ReadWholeFile(target), data);
    EXPECT_EQ(Entries(folder_.path()), (QStringList{"link.bmp", "picture.bmp"}));
}

TEST_F(FileWritingTest, FailsWithAReasonAndLeavesNothingBehind)
{
    WriteRaw(PathOf("plain-file"), "not a folder");
    ASSERT_TRUE(QDir(folder_.path()).mkdir("folder"));
    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {QString(), "no path"},
        {PathOf("plain-file/picture.bmp"), "the folder is a file"},
        {PathOf("missing/picture.bmp"), "the folder does not exist"},
        {PathOf("folder"), "the target is a folder"},
    };
    for (const auto& testCase : cases) {
        const FileWriteResult result = WriteFileReplacing(testCase.path, BytesOf("data"));
        EXPECT_FALSE(result.written) << testCase.why;
        EXPECT_FALSE(result.error.isEmpty()) << testCase.why;
    }
    EXPECT_EQ(Entries(folder_.path()), (QStringList{"folder", "plain-file"}));
    EXPECT_TRUE(Entries(PathOf("folder")).isEmpty());
    EXPECT_EQ(ReadWholeFile(PathOf("plain-file")), QByteArray("not a folder"));
}

// A named pipe is a channel, not a file to replace: the reader at its other
// end gets every byte, and the pipe is still a pipe afterwards. Regression: a
// new regular file used to be renamed over it. The bytes are more than a
// pipe holds at once, so the writer must keep writing as the reader reads.
TEST_F(FileWritingTest, APipeReceivesTheBytesAndStaysAPipe)
{
    const std::string pipe = NativePathOf("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    const QByteArray data = Pattern(1 << 20);
    PipeReader reader(pipe);
    ASSERT_TRUE(reader.Opened());

    const FileWriteResult result = WriteFileReplacing(PathOf("pipe"), BytesOf(data));

    EXPECT_TRUE(result.written) << result.error.toStdString();
    const std::string& received = reader.Finish();
    EXPECT_EQ(received.size(), static_cast<std::size_t>(data.size()));
    EXPECT_TRUE(received == data.toStdString()) << "the bytes arrive whole and in order";
    EXPECT_TRUE(IsNamedPipe(pipe));
    EXPECT_EQ(Entries(folder_.path()), QStringList{"pipe"}) << "no temporary file is left";
}

// A reader that hangs up early is a failed write, reported as one, and not a
// signal that ends the program.
TEST_F(FileWritingTest, APipeWhoseReaderHangsUpIsAFailedWrite)
{
    const std::string pipe = NativePathOf("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    PipeReader reader(pipe, 10);
    ASSERT_TRUE(reader.Opened());

    const FileWriteResult result = WriteFileReplacing(PathOf("pipe"), BytesOf(Pattern(1 << 20)));

    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.error.contains(QString::fromLocal8Bit(std::strerror(EPIPE)))) << result.error.toStdString();
    EXPECT_TRUE(IsNamedPipe(pipe));
    EXPECT_EQ(Entries(folder_.path()), QStringList{"pipe"});
}

// A device takes the bytes and stays a device; one that refuses them is a
// failed write. Regression: as root, writing to /dev/null replaced the
// device with a regular file holding the picture.
TEST_F(FileWritingTest, ADeviceIsWrittenAndStaysADevice)
{
    if (!MayMakeDevices())
        GTEST_SKIP() << "making device nodes needs root";
    struct {
        const char* name;
        DeviceNumber device;
        bool written;
        int error;
    } cases[] = {
        {"null", NullDevice, true, 0},
        {"full", FullDevice, false, ENOSPC},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string node = NativePathOf(testCase.name);
        ASSERT_TRUE(MakeCharacterDevice(node, testCase.device)) << std::strerror(errno);
        const FileWriteResult result = WriteFileReplacing(PathOf(testCase.name), BytesOf(Pattern(100000)));
        EXPECT_EQ(result.written, testCase.written);
        if (!testCase.written) {
            EXPECT_TRUE(result.error.contains(QString::fromLocal8Bit(std::strerror(testCase.error))))
                << result.error.toStdString();
        }
        EXPECT_TRUE(IsCharacterDevice(node, testCase.device));
    }
    EXPECT_EQ(Entries(folder_.path()), (QStringList{"full", "null"})) << "no temporary file is left";
}

// A link to a device writes to the device and leaves the link alone, as a
// link to a regular file replaces that file and leaves the link alone.
TEST_F(FileWritingTest, WritingThroughALinkToAPipeFeedsThePipe)
{
    const std::string pipe = NativePathOf("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    ASSERT_TRUE(QFile::link("pipe", PathOf("link")));
    PipeReader reader(pipe);
    ASSERT_TRUE(reader.Opened());

    const FileWriteResult result = WriteFileReplacing(PathOf("link"), BytesOf("through the link"));

    EXPECT_TRUE(result.written) << result.error.toStdString();
    EXPECT_EQ(reader.Finish(), "through the link");
    EXPECT_TRUE(IsNamedPipe(pipe));
    EXPECT_EQ(QFileInfo(PathOf("link")).symLinkTarget(), PathOf("pipe"));
    EXPECT_EQ(Entries(folder_.path()), (QStringList{"link", "pipe"}));
}

} // namespace
} // namespace quillory
