/*
 * Checks the advertisement rows of the front page: when their pictures are requested, where the
 * rows stand, when they show and what replaces a picture that fails. routeEdition sets the normal
 * replies, a test then makes some of them late, failing or silent, and after that the app is
 * started and the clock advanced. A row exists apart from its picture, so it can be visible while
 * its pic_mc is still empty.
 */
#include <gtest/gtest.h>

#include "news/banners.h"
#include "news/front_page.h"
#include "stage/picture.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

std::string bannerUrl(int nr) {
    return std::string(kBase) + "img/ban" + std::to_string(nr) + ".png";
}

// The blocks' lists go out before any banner picture: the front page's first look waits on them.
TEST(FrontBanners, LoadAfterTheBlocksListsAreAskedForAndShowWithTheirBlocks) {
    AppRig rig;
    EditionFixture ed;
    ed.banners = 2;
    routeEdition(rig, ed);
    rig.start();
    rig.device->advance(4000);
    auto& app = *rig.app;
    const auto& rows = app.run().banners.rows();
    ASSERT_EQ(rows.size(), 2U);
    const auto& reqs = rig.device->net().requests();
    // Gives the position of the first request to an address, or the number of requests when there
    // was none. The ASSERT below rules out the latter for banner 201 before positions are
    // compared.
    auto at = [&](const std::string& url) {
        return std::find_if(reqs.begin(), reqs.end(), [&](const auto& r) { return r.url == url; }) -
               reqs.begin();
    };
    ASSERT_LT(at(bannerUrl(201)), static_cast<std::ptrdiff_t>(reqs.size()));
    for (const char* block : {"Algemeen", "Sport", "Ontspanning", "Laatste nieuws"}) {
        EXPECT_LT(at(feedUrl(block)), at(bannerUrl(200))) << block;
        EXPECT_LT(at(feedUrl(block)), at(bannerUrl(201))) << block;
    }
    for (std::size_t slot = 0; slot < 2; ++slot) {
        EXPECT_DOUBLE_EQ(rows[slot]->y(), app.indeling().BHadY[slot]);
        EXPECT_TRUE(rows[slot]->visible());
        EXPECT_EQ(rows[slot]->find("pic_mc.beeld") != nullptr, true);
        // BHrand maps a row to its advertisement: if BHrand[0] were 1, row 0 would carry the
        // number and link of BHad[1]. The test reads this order from the edition instead of
        // assuming one.
        const auto r = static_cast<std::size_t>(app.editie().BHrand[slot]);
        EXPECT_EQ(rows[slot]->childAs<stage::TextField>("nr")->text(), app.editie().BHad[r]->adnr);
        EXPECT_EQ(rows[slot]->childAs<stage::TextField>("urlt")->text(), app.editie().BHad[r]->weblink);
    }
    // Banner rows stand after blocks 1 and 3.
    EXPECT_DOUBLE_EQ(app.indeling().BHadY[0],
                     app.indeling().catby[0] + 3 * edition::VoorpaginaIndeling::Nhoog);
    EXPECT_DOUBLE_EQ(app.indeling().BHadY[1],
                     app.indeling().catby[2] + 3 * edition::VoorpaginaIndeling::Nhoog);
}

// A banner picture on its way holds nothing up: the front page fills, the row shows with its
// block, and the picture comes into it when it arrives.
TEST(FrontBanners, APictureLateForItsBlockComesIntoTheShownRow) {
    AppRig rig;
    EditionFixture ed;
    ed.banners = 2;
    routeEdition(rig, ed);
    // This reply takes 5000 ms: at 3000 the row is still bare, and the second advance brings the
    // clock to 6000, past its arrival.
    rig.device->net().route(bannerUrl(200), sim::Reply::ok(pictureBytes(320, 67), 5000));
    rig.start();
    rig.device->advance(3000);
    auto& app = *rig.app;
    ASSERT_TRUE(app.run().voorpagina.ladenklaar());
    const auto& rows = app.run().banners.rows();
    ASSERT_EQ(rows.size(), 2U);
    const auto late = std::find_if(rows.begin(), rows.end(), [](const auto& r) {
        // r is a generic lambda parameter, so its type is dependent and childAs needs the template
        // keyword to be parsed as a member template.
        return r->template childAs<stage::TextField>("nr")->text() == "200";
    });
    ASSERT_NE(late, rows.end());
    EXPECT_TRUE((*late)->visible());
    EXPECT_EQ((*late)->find("pic_mc.beeld"), nullptr);
    rig.device->advance(3000);
    EXPECT_NE((*late)->find("pic_mc.beeld"), nullptr);
}

TEST(FrontBanners, HiddenUntilTheirBlockIsFilled) {
    AppRig rig;
    EditionFixture ed;
    ed.banners = 4;
    routeEdition(rig, ed);
    // This list stays out for good, so after 4000 ms rows 0 and 1 show while rows 2 and 3 are
    // still hidden.
    rig.device->net().route(feedUrl("Ontspanning"), sim::Reply::never());
    rig.start();
    rig.device->advance(4000);
    const auto& rows = rig.app->run().banners.rows();
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_TRUE(rows[0]->visible());
    EXPECT_TRUE(rows[1]->visible());
    EXPECT_FALSE(rows[2]->visible());
    EXPECT_FALSE(rows[3]->visible());
}

TEST(FrontBanners, ThroughTheProxyWhenDirectFailsThenThePlaceholderWithoutATarget) {
    AppRig rig;
    EditionFixture ed;
    ed.banners = 2;
    routeEdition(rig, ed);
    auto& net = rig.device->net();
    // Two kinds of direct failure, an error status and a broken connection; both must lead to a
    // second try through xml_proxy.php.
    net.route(bannerUrl(200), sim::Reply::status(404));
    net.route(bannerUrl(201), sim::Reply::ioError());
    net.route(std::string(kBase) + "xml_proxy.php?url=" + bannerUrl(200),
              sim::Reply::ok(pictureBytes(320, 67)));
    // A reply with a good status can still fail: these bytes are no picture, so banner 201 ends at
    // the placeholder.
    net.route(std::string(kBase) + "xml_proxy.php?url=" + bannerUrl(201), sim::Reply::ok("geen plaatje"));
    rig.start();
    rig.device->advance(4000);
    auto& app = *rig.app;
    for (const auto& row : app.run().banners.rows()) {
        const bool first = row->childAs<stage::TextField>("nr")->text() == "200";
        // A reader hears who advertises; where the picture failed, what the placeholder says.
        const std::string name = stage::accessibleName(*row->child("BH"));
        if (first) {
            EXPECT_TRUE(row->find("pic_mc.beeld"));
            EXPECT_EQ(row->childAs<stage::TextField>("urlt")->text(), std::string(kBase) + "ad?id=200");
            EXPECT_EQ(name, "Advertentie: Adverteerder 200");
        } else {
            EXPECT_TRUE(row->find("pic_mc.hieradverteren"));
            // The link is emptied along with the placeholder, so the row does not lead to the
            // advertiser whose picture is missing.
            EXPECT_EQ(row->childAs<stage::TextField>("urlt")->text(), "");
            EXPECT_EQ(name, "Hier adverteren?, Bereik heel Vevuzu met De Zandvoeter.");
        }
    }
    EXPECT_TRUE(app.run().voorpagina.ladenklaar());  // the front page filled all the same
}

}  // namespace
