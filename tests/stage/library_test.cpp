/*
 * Checks how a Library turns an artwork document into node trees. One test loads a valid document
 * and reads sizes, text, colour and nested parts from an instance; the other feeds it broken
 * input, an unknown name and a symbol that contains itself.
 */
#include <gtest/gtest.h>

#include "stage/library.h"
#include "stage/shape.h"
#include "stage/text_field.h"

namespace {

const char* kArtwork = R"(<artwork>
  <symbol name="kaart">
    <shape name="achter"><rect x="0" y="0" w="200" h="100" radius="8" fill="#FFFFFF"/></shape>
    <text name="titel_txt" x="10" y="10" w="180" h="20" size="15" bold="1" color="#0E4D7A">Titel</text>
    <group name="knoppen" x="20" y="60" visible="0"><use symbol="knop" name="ja_btn"/></group>
  </symbol>
  <symbol name="knop"><shape name="pil"><rect x="0" y="0" w="60" h="30" radius="15" fill="#0E4D7A"/></shape></symbol>
  <symbol name="lus"><use symbol="lus" name="weer"/></symbol>
</artwork>)";

struct LibraryRig : ::testing::Test {
    stage::Stage stage{320, 480, nullptr};
    stage::Library lib{stage, {}};
};

TEST_F(LibraryRig, SymbolsBecomeNodesWithNamedPartsAndSizes) {
    ASSERT_TRUE(lib.load(kArtwork));
    auto kaart = lib.make("kaart");
    EXPECT_EQ(kaart->name(), "kaart");
    // The shape achter sets the size: the title ends at x 190 and the hidden button at 80 by 90,
    // both inside 200 by 100.
    EXPECT_EQ(kaart->width(), 200);
    EXPECT_EQ(kaart->height(), 100);
    auto titel = kaart->childAs<stage::TextField>("titel_txt");
    ASSERT_TRUE(titel);
    EXPECT_EQ(titel->text(), "Titel");
    EXPECT_TRUE(titel->style().bold);
    EXPECT_EQ(titel->color(), 0xFF0E4D7AU);
    // The path takes one name per level and also reaches into a hidden group. The inner part
    // answers to the name given by its use, not to its symbol's name knop.
    auto ja = kaart->find("knoppen.ja_btn");
    ASSERT_TRUE(ja);
    EXPECT_FALSE(kaart->find("knoppen")->visible());
    EXPECT_EQ(ja->width(), 60);
    // Each instance is its own tree.
    EXPECT_NE(lib.make("kaart")->find("titel_txt"), kaart->find("titel_txt"));
}

TEST_F(LibraryRig, BrokenDocumentsAndUnknownNamesAreHarmless) {
    EXPECT_FALSE(lib.load("<artwork><symbol name='x'>"));
    EXPECT_FALSE(lib.load("<iets/>"));
    EXPECT_FALSE(lib.has("x"));
    auto none = lib.make("bestaatniet");
    // An unknown name yields an empty node, not null, so the result can be used without a check.
    EXPECT_EQ(none->numChildren(), 0U);
    ASSERT_TRUE(lib.load(kArtwork));
    EXPECT_NO_THROW((void)lib.make("lus"));  // a symbol that uses itself stops at a fixed depth
}

}  // namespace
