#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/app_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::set<std::string> matches(const std::string& text, const std::regex& re, int group = 1) {
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        out.insert((*it)[group].str());
    }
    return out;
}

// The app's sources above the stage, but not those that read XML documents of their own (their
// child lookups are the document's, not the artwork's).
std::vector<fs::path> appSources() {
    std::vector<fs::path> out;
    for (const char* dir : {"app", "shell", "modules", "news", "edition"}) {
        for (const auto& e : fs::directory_iterator(fs::path(ZDV_SOURCE_DIR) / dir)) {
            const auto ext = e.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            if (readAll(e.path()).find("<pugixml.hpp>") != std::string::npos) continue;
            out.push_back(e.path());
        }
    }
    return out;
}

// Every symbol the code makes from the library, and every element it looks up by name in what it
// made (`->child`, `->find` with its dotted paths, `->childAs`, `onRelease`, the menu's `on`), is in
// assets/artwork or is a node the code names itself. A missing name would otherwise give an empty container
// or nothing, silently.
TEST(ArtworkNames, EveryNameTheCodeAsksForIsInTheArtwork) {
    testing_support::AppRig rig;
    std::string artwork;
    for (const auto& e : fs::directory_iterator(fs::path(ZDV_ASSET_DIR) / "artwork"))
        artwork += readAll(e.path());
    const auto elements = matches(artwork, std::regex(R"re(\bname="([^"]+)")re"));

    std::set<std::string> symbols, lookups, ownNames;
    for (const auto& p : appSources()) {
        const auto text = readAll(p);
        symbols.merge(
            matches(text, std::regex(R"re((?:library_?|library\(\))\s*[.]\s*make\("([^"]+)"\))re")));
        lookups.merge(matches(text, std::regex(R"re(->(?:child|find|childAs<[^>]*>)\("([^"]+)"\))re")));
        lookups.merge(matches(text, std::regex(R"re(onRelease\([^,;]+,\s*"([^"]+)")re")));
        // The small registration helpers of the top bar, the article's bar and the root's buttons.
        lookups.merge(matches(text, std::regex(R"re(\b(?:on|onRelease|onPress)\("([^"]+)")re")));
        ownNames.merge(matches(text, std::regex(R"re(::make\("([^"]+)")re")));
        ownNames.merge(matches(text, std::regex(R"re(setName\("([^"]+)"\))re")));
    }
    ASSERT_GT(symbols.size(), 20U);  // the scan found the code's requests
    ASSERT_GT(lookups.size(), 50U);
    for (const auto& s : symbols)
        EXPECT_TRUE(rig.library->has(s)) << "no symbol \"" << s << "\" in assets/artwork";
    for (const auto& path : lookups) {
        std::stringstream parts(path);
        for (std::string part; std::getline(parts, part, '.');) {
            EXPECT_TRUE(elements.count(part) || ownNames.count(part))
                << "no element \"" << part << "\" (of \"" << path << "\") in assets/artwork";
        }
    }
}

}  // namespace
