#pragma once

#include <memory>
#include <optional>
#include <string>

#include "modules/weather_widget.h"
#include "platform/http.h"
#include "platform/web_view.h"
#include "shell/appbasis.h"
#include "stage/signal.h"

namespace modules {

// The weather screen: the five-day forecast and today's forecast text with the rain radar.
class hetweer : public shell::Module {
  public:
    explicit hetweer(shell::appbasis& root);
    ~hetweer() override;

    void StartWeer();
    void StopWeer();
    void terugnaar();
    void loadXmlFeedWEER();
    void processXMLWEER(const std::string& body, const std::string& contentType = {});

    [[nodiscard]] stage::Node::Ptr node() const override { return node_; }
    [[nodiscard]] bool owns(state::Scherm s) const override { return s == state::Scherm::weer; }
    void terug(state::Scherm s) override;
    void geopend() override { StartWeer(); }
    [[nodiscard]] weerwidget& widget() { return *weerwidgett_; }
    [[nodiscard]] platform::WebView& view() { return *webView2_; }

    std::string weerURL;
    std::string radar2Url;
    std::string radar3Url;
    bool nuladen = false;

  private:
    shell::appbasis& root_;
    stage::Node::Ptr node_;
    std::unique_ptr<weerwidget> weerwidgett_;
    std::unique_ptr<platform::WebView> webView2_;
    std::optional<platform::RequestId> request_;
    stage::ScopedConnection terug_;
};

}  // namespace modules
