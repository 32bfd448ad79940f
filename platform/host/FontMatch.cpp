// Which font file a face name stands for: the host setting in the registry first, then a table
// of the target's face names, then fontconfig, always asking for Korean coverage, since a plain
// match for a name that is not installed gives a font without Hangul.
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "host/FontEngine.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/Trace.h"

namespace plat::detail {

namespace {

constexpr char16_t kFontsKey[] = u"Software\\TripHost\\Fonts";

// Faces of the target and the installed families that stand in for them, best first.
struct FaceRow {
    const char16_t* face;
    std::vector<const char*> families;
};
const std::vector<FaceRow>& FaceTable() {
    static const std::vector<FaceRow> kTable = {
        {u"굴림", {"NanumGothic", "NanumBarunGothic"}},
        {u"굴림체", {"NanumGothicCoding", "NanumGothic"}},
        {u"Gulim", {"NanumGothic", "NanumBarunGothic"}},
        {u"GulimChe", {"NanumGothicCoding", "NanumGothic"}},
        {u"돋움", {"NanumBarunGothic", "NanumGothic"}},
        {u"바탕", {"NanumMyeongjo"}},
    };
    return kTable;
}
// Families tried for any face that has no match of its own with Korean coverage.
const std::vector<const char*> kKoreanFallback = {"NanumGothic", "NanumBarunGothic",
                                                  "Noto Sans CJK KR", "UnDotum"};

bool SameFamily(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool HasFamily(FcPattern* match, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (SameFamily(reinterpret_cast<const char*>(name), family)) return true;
    return false;
}

bool HasHangul(FcPattern* match) {
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
           FcCharSetHasChar(chars, 0xAC00) && FcCharSetHasChar(chars, 0xD1B5);
}

struct MatchWish {
    std::string family;  // empty: any
    bool bold = false;
    bool needHangul = true;
    bool needFamily = true;  // the match must be that family, not a substitute
};

// Reading fontconfig's configuration takes several milliseconds. A system's font service is up
// before any program starts; the host reads the configuration on a thread of its own from its
// start-up (StartFaceMatcher), and the first lookup waits for that read instead of doing it.
std::shared_future<void> g_configRead;

void WaitForConfiguration() {
    if (g_configRead.valid()) g_configRead.wait();
}

std::optional<FontFile> AskFontconfig(const MatchWish& wish) {
    WaitForConfiguration();
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (!wish.family.empty())
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(wish.family.c_str()));
    if (wish.needHangul) {
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ko"));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, wish.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<FontFile> out;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    const bool ok = (!wish.needHangul || HasHangul(match)) &&
                    (!wish.needFamily || wish.family.empty() || HasFamily(match, wish.family)) &&
                    FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok)
        out = FontFile{reinterpret_cast<const char*>(file), index, weight >= FC_WEIGHT_DEMIBOLD};
    FcPatternDestroy(match);
    return out;
}

size_t g_nQueries = 0;  // questions put to fontconfig; engine lock held

// What fontconfig answered, per wish: a font made again (a paint may make one every half
// second) asks it nothing, and its configuration can go once the start-up's fonts are made.
std::optional<FontFile> Match(const MatchWish& wish) {
    using WishKey = std::tuple<std::string, bool, bool, bool>;
    static std::map<WishKey, std::optional<FontFile>> answers;
    const WishKey key{wish.family, wish.bold, wish.needHangul, wish.needFamily};
    if (auto it = answers.find(key); it != answers.end()) return it->second;
    ++g_nQueries;
    std::optional<FontFile> answer = AskFontconfig(wish);
    answers.emplace(key, answer);
    return answer;
}

// A registry value: a file path (it holds a slash) or a family name.
std::optional<FontFile> FromSetting(const WString& value, bool boldFile, bool wantBold) {
    const std::string text = ToUtf8(value);
    if (text.find('/') != std::string::npos) {
        if (::access(text.c_str(), R_OK) != 0) {
            TraceF("font file %s from the settings cannot be read", text.c_str());
            return std::nullopt;
        }
        return FontFile{text, 0, boldFile};
    }
    return Match({text, wantBold, false, false});
}

std::optional<FontFile> FromRegistry(WStringView face, bool wantBold) {
    RegistryKey key;
    if (!key.Open(RegRoot::LocalMachine, kFontsKey)) return std::nullopt;
    if (wantBold) {
        if (auto v = key.GetString(WString(face) + u" Bold"))
            if (auto f = FromSetting(*v, true, true)) return f;
    }
    if (auto v = key.GetString(face)) return FromSetting(*v, false, wantBold);
    return std::nullopt;
}

}  // namespace

size_t FaceMatcherQueries() {
    return g_nQueries;
}

void StartFaceMatcher() {
    if (!g_configRead.valid()) g_configRead = std::async(std::launch::async, [] { FcInit(); });
}

void ReleaseFaceMatcher() {
    WaitForConfiguration();
    FcFini();
    // Its thousands of small blocks lie amid the heap: freed pages go back only when asked.
    malloc_trim(0);
}

FontFile ResolveFace(WStringView face, bool wantBold) {
    if (auto f = FromRegistry(face, wantBold)) return *f;
    std::vector<std::string> families;
    for (const FaceRow& row : FaceTable())
        if (face == row.face) families.assign(row.families.begin(), row.families.end());
    if (families.empty() && !face.empty()) families.push_back(ToUtf8(face));
    families.insert(families.end(), kKoreanFallback.begin(), kKoreanFallback.end());
    for (const std::string& family : families)
        if (auto f = Match({family, wantBold, true, true})) return *f;
    if (auto f = Match({"", wantBold, true, false})) return *f;
    TraceF("no installed font covers Korean text for the face %s", ToUtf8(face).c_str());
    if (auto f = Match({ToUtf8(face), wantBold, false, false})) return *f;
    return {};
}

}  // namespace plat::detail

// Leak checking (address-sanitizer builds only; an ordinary build never calls this): the
// font library's configuration parser and the message-bus library that SDL starts each lose a
// few hundred bytes once per process, outside our reach.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
