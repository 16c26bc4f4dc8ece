#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "shell/settings_file.h"
#include "stage/library.h"
#include "stage/text_field.h"

namespace shell {

// The root of the app: every screen, every setting and the shared state, with the start-up
// sequence and the helpers that all areas use.
class appbasis {
  public:
    appbasis(platform::Device& device, stage::Library& library, SettingsFile settings);
    ~appbasis();
    appbasis(const appbasis&) = delete;
    appbasis& operator=(const appbasis&) = delete;

    // Runs the start-up sequence; called once when the root is first shown.
    void start();
    // Full restart: the start-up sequence again, keeping the fallback server state.
    void TotaalVervers();

    // Loading indicator and splash progress.
    void startlader();
    void stoplader();
    void vplader(int n);

    // Remembers the tipster's name and e-mail address; empty arguments change nothing.
    void tipgegevens(const std::string& naam, const std::string& email);

    // Date helpers on the device's local calendar.
    int weeknummerF(const platform::LocalDateTime& date);
    [[nodiscard]] static platform::LocalDateTime maandagd(const platform::LocalDateTime& date);
    [[nodiscard]] std::string getTime() const;
    [[nodiscard]] std::string GUID();

    // Edition settings (assigned at every start).
    int uitgaveBI = 13;
    int partnerid = 6;
    std::string platformBI = "and";
    std::string mediumBI = "SP";
    std::string versie = "V1.4";
    std::string hashtag = "ZOROZIR";
    std::string partneremail;
    std::string delenbasis;
    std::string uitgavenaam = "De Zandvoeter";
    std::string radarUrl;
    std::string sliderURL;
    std::vector<std::string> categorieNaamArray;
    std::vector<std::string> categorieUrlArray;
    std::vector<int> categorieBronArray;
    std::vector<std::string> categorieAcArray;
    std::array<int, 4> vpcat{0, 1, 2, 3};
    std::string serverurl1;
    std::string serverurl2;
    std::string stellingperiode = "dag";
    std::string nversie;
    std::string versieurl;
    std::vector<std::string> maanden;

    // Fallback state: survives a full restart.
    int error = 0;
    std::string serverurl;
    std::string proxyurl;
    std::string advURL;

    // Dates of this start.
    platform::LocalDateTime vandaag;
    int huidigweek = 0;
    int huidigjaar = 0;
    int dagnummer = 0;
    std::string SVDDvandaag;
    std::string HPbijgewerkt;

    // Screen metrics.
    int schermResX = 0;
    int schermResY = 0;
    double verhouding = 1;
    double schermhoog = 480;

    // Values kept on the device.
    std::optional<std::string> AppGUID;
    std::optional<std::string> tipnaam;
    std::optional<std::string> tipemail;

    // Loading indicator.
    bool ladernu = false;
    bool laderboven = false;
    bool gestart = false;

    std::string svdd;
    int scherm = 0;
    // Gesture owner: "lijst", "slider" or "los".
    std::string interkeus = "lijst";
    // A tap is being handled; no other tap is taken until it is cleared.
    bool Alklik = false;
    double appOpen = 0;
    double appOpen2 = 0;

    // Front-page geometry.
    double itemhoogte = 67.9999999932;
    double bannerhoogte = 66.66666666666;

    static constexpr double kTopBarHeight = 66.67;
    static constexpr double kNavBarHeight = 40;

    // Display.
    [[nodiscard]] stage::Node& root() { return *root_; }
    [[nodiscard]] const stage::Node::Ptr& rootPtr() const { return root_; }
    [[nodiscard]] stage::Node::Ptr startlogo() const { return startlogo_; }
    [[nodiscard]] stage::Node::Ptr laadding() const { return templader_.empty() ? nullptr : templader_[0]; }
    [[nodiscard]] platform::WebView& articleView() { return *articleView_; }
    [[nodiscard]] platform::WebView& panelView() { return *panelView_; }

    [[nodiscard]] platform::Device& device() { return device_; }
    [[nodiscard]] stage::Stage& stage() { return device_.stage(); }
    [[nodiscard]] stage::Library& library() { return library_; }
    [[nodiscard]] const SettingsFile& settings() const { return settings_; }

    // The edition file request of this start.
    void loadXmlFeedAD();

  private:
    void assignEditionSettings();
    void scaleCanvas();
    void readDeviceValues();
    void startSplash();
    void placeDisplay();
    void createWebViews();
    void computeDates();
    void tearDown();
    [[nodiscard]] std::optional<std::string> readStored(const std::string& key) const;
    void writeStored(const std::string& key, const std::string& value);
    [[nodiscard]] platform::PixelRect toPixels(double x, double y, double w, double h) const;

    platform::Device& device_;
    stage::Library& library_;
    SettingsFile settings_;
    stage::Node::Ptr root_;
    stage::Node::Ptr startlogo_;
    std::vector<stage::Node::Ptr> templader_;
    std::unique_ptr<platform::WebView> articleView_;
    std::unique_ptr<platform::WebView> panelView_;
    std::optional<platform::RequestId> editionRequest_;
};

}  // namespace shell
