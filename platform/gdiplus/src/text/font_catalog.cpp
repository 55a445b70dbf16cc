/*
 * Builds the engine's view of the installed fonts from fontconfig and answers lookups against it.
 * The constructor lists the fonts once, keeps scalable, non-variable faces and groups them into
 * immutable FamilyRecords under case-folded family names. find looks names up in that map and
 * turns three generic names into the families fontconfig resolves them to, which generic resolves
 * lazily. fallbacks builds a sorted candidate list for each face on first request, with the
 * characters each candidate covers. When FcInit fails, every lookup answers null or an empty list.
 */
#include "text/font_catalog.h"

#include "text/utf16.h"

#include <map>

namespace engine::text {

namespace {

// fontconfig gives weights as integers for ordinary faces and as doubles for
// some others; either way a number.
int numberOf(FcPattern* pattern, const char* object, int fallback)
{
    // Tries an integer value first, then a double truncated toward zero, and returns the fallback
    // only when the object has neither.
    int integer = 0;
    if (FcPatternGetInteger(pattern, object, 0, &integer) == FcResultMatch)
        return integer;
    double real = 0;
    if (FcPatternGetDouble(pattern, object, 0, &real) == FcResultMatch)
        return static_cast<int>(real);
    return fallback;
}

bool flagOf(FcPattern* pattern, const char* object, bool fallback)
{
    FcBool value = FcFalse;
    if (FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch)
        return value != FcFalse;
    return fallback;
}

// A face as fontconfig describes it, or false for one the engine cannot draw
// with: a bitmap-only font, or a variable font's default entry (its named
// instances are listed separately and are used instead).
bool describe(FcPattern* pattern, FaceDescriptor& face)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
        return false;
    // A font that does not say whether it is scalable counts as scalable, and one that does not
    // say it is variable counts as not variable.
    if (!flagOf(pattern, FC_SCALABLE, true) || flagOf(pattern, FC_VARIABLE, false))
        return false;
    face.file = reinterpret_cast<const char*>(file);
    face.index = numberOf(pattern, FC_INDEX, 0);
    // The defaults are fontconfig's regular weight, roman slant and normal width.
    // FamilyRecord::faceFor measures on that same scale: weight 80 for regular and 200 for bold,
    // slant 100 for italic, width 100.
    face.weight = numberOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    face.slant = numberOf(pattern, FC_SLANT, FC_SLANT_ROMAN);
    face.width = numberOf(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    return true;
}

struct PatternOwner {
    FcPattern* pattern;
    ~PatternOwner()
    {
        if (pattern)
            FcPatternDestroy(pattern);
    }
};

} // namespace

FontCatalog::FontCatalog()
{
    // FcInit shares the process's configuration: in the desktop program the
    // toolkit has already loaded it, and this costs nothing.
    ready_ = FcInit() != FcFalse;
    if (!ready_)
        return;

    PatternOwner everything{FcPatternCreate()};
    FcObjectSet* objects = FcObjectSetBuild(
        FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SCALABLE, FC_VARIABLE, nullptr);
    FcFontSet* installed = FcFontList(nullptr, everything.pattern, objects);
    FcObjectSetDestroy(objects);

    struct Builder {
        std::string name;
        std::vector<FaceDescriptor> faces;
    };
    std::map<std::string, Builder> builders;
    for (int font = 0; installed && font < installed->nfont; ++font) {
        FcPattern* pattern = installed->fonts[font];
        FaceDescriptor face;
        if (!describe(pattern, face))
            continue;
        FcChar8* family = nullptr;
        // A font can list several family names, and it joins the family of each one.
        for (int name = 0; FcPatternGetString(pattern, FC_FAMILY, name, &family) == FcResultMatch; ++name) {
            std::string familyName = reinterpret_cast<const char*>(family);
            Builder& builder = builders[fold(familyName)];
            // The first spelling met under a folded name becomes the family's name.
            if (builder.name.empty())
                builder.name = familyName;
            bool known = false;
            // Two of a font's names that differ only in case fold to one key, so the face is kept
            // there once.
            for (const FaceDescriptor& existing : builder.faces)
                known = known || (existing.file == face.file && existing.index == face.index);
            if (known)
                continue;
            // The face records the name it was filed under, and fallbacks later sends that name
            // back to fontconfig.
            face.family = familyName;
            builder.faces.push_back(face);
        }
    }
    // The descriptors copied the file name into their own strings, so the set can be destroyed
    // now.
    if (installed)
        FcFontSetDestroy(installed);

    for (auto& [folded, builder] : builders)
        families_.emplace(folded, std::make_shared<const FamilyRecord>(builder.name, std::move(builder.faces)));
}

FontCatalog::~FontCatalog()
{
    for (auto& [key, list] : fallbacks_) {
        if (list.fonts)
            FcFontSetDestroy(list.fonts);
    }
}

std::string FontCatalog::fold(std::string_view utf8) const
{
    // Copied so that the text handed to FcStrDowncase ends with a NUL, which a string_view need
    // not have.
    std::string copy(utf8);
    FcChar8* folded = FcStrDowncase(reinterpret_cast<const FcChar8*>(copy.c_str()));
    if (!folded)
        return copy;
    std::string result(reinterpret_cast<const char*>(folded));
    FcStrFree(folded);
    return result;
}

std::shared_ptr<const FamilyRecord> FontCatalog::resolveGeneric(const char* alias) const
{
    PatternOwner request{FcPatternCreate()};
    FcPatternAddString(request.pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(alias));
    // The configuration's substitutions and defaults turn an alias such as sans-serif into real
    // family names before the match.
    FcConfigSubstitute(nullptr, request.pattern, FcMatchPattern);
    FcDefaultSubstitute(request.pattern);
    FcResult result = FcResultNoMatch;
    PatternOwner match{FcFontMatch(nullptr, request.pattern, &result)};
    if (!match.pattern)
        return nullptr;
    FcChar8* family = nullptr;
    // The first of the match's family names that the catalog knows wins. The result is null when
    // none of them was listed at construction.
    for (int name = 0; FcPatternGetString(match.pattern, FC_FAMILY, name, &family) == FcResultMatch; ++name) {
        auto found = families_.find(fold(reinterpret_cast<const char*>(family)));
        if (found != families_.end())
            return found->second;
    }
    return nullptr;
}

std::shared_ptr<const FamilyRecord> FontCatalog::find(std::u16string_view name)
{
    if (!ready_ || name.empty())
        return nullptr;
    std::string folded = fold(toUtf8(name));
    auto found = families_.find(folded);
    if (found != families_.end())
        return found->second;
    // Generic names are tried only after a real family of that name misses.
    if (folded == "sans serif")
        return generic(GenericFontFamilySansSerif);
    if (folded == "serif")
        return generic(GenericFontFamilySerif);
    if (folded == "monospace")
        return generic(GenericFontFamilyMonospace);
    return nullptr;
}

std::shared_ptr<const FamilyRecord> FontCatalog::generic(INT which)
{
    const char* alias = nullptr;
    switch (which) {
    case GenericFontFamilySerif:
        alias = "serif";
        break;
    case GenericFontFamilySansSerif:
        alias = "sans-serif";
        break;
    case GenericFontFamilyMonospace:
        alias = "monospace";
        break;
    default:
        return nullptr;
    }
    // Resolved on demand: the first match costs fontconfig several
    // milliseconds, which a program naming real families never needs to pay.
    const auto slot = static_cast<std::size_t>(which);
    // Marked resolved even when no family came back, so a failed match is not repeated.
    if (!genericsResolved_[slot] && ready_) {
        generics_[slot] = resolveGeneric(alias);
        genericsResolved_[slot] = true;
    }
    return generics_[slot];
}

const std::vector<FallbackCandidate>& FontCatalog::fallbacks(const FaceDescriptor& face)
{
    std::string key = face.file + '\n' + std::to_string(face.index);
    auto found = fallbacks_.find(key);
    if (found != fallbacks_.end())
        return found->second.candidates;

    // The entry is created before the search, so an empty result, or no fontconfig at all, is
    // remembered as an empty list.
    FallbackList& list = fallbacks_[key];
    if (!ready_)
        return list.candidates;
    PatternOwner request{FcPatternCreate()};
    // The request uses the face's own family, weight and slant, so the sort puts faces like it
    // first.
    FcPatternAddString(request.pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.family.c_str()));
    FcPatternAddInteger(request.pattern, FC_WEIGHT, face.weight);
    FcPatternAddInteger(request.pattern, FC_SLANT, face.slant);
    FcConfigSubstitute(nullptr, request.pattern, FcMatchPattern);
    FcDefaultSubstitute(request.pattern);
    FcResult result = FcResultNoMatch;
    // Trimmed: a font that covers nothing the ones before it do not is left out.
    list.fonts = FcFontSort(nullptr, request.pattern, FcTrue, nullptr, &result);
    for (int font = 0; list.fonts && font < list.fonts->nfont; ++font) {
        FcPattern* pattern = list.fonts->fonts[font];
        FallbackCandidate candidate;
        FcCharSet* characters = nullptr;
        if (!describe(pattern, candidate.face) ||
            FcPatternGetCharSet(pattern, FC_CHARSET, 0, &characters) != FcResultMatch)
            continue;
        FcChar8* family = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch)
            candidate.face.family = reinterpret_cast<const char*>(family);
        // The charset points into a pattern held by list.fonts, which is why the set is kept until
        // the destructor frees it.
        candidate.characters = characters;
        list.candidates.push_back(std::move(candidate));
    }
    return list.candidates;
}

} // namespace engine::text
