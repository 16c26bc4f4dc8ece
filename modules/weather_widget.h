#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "modules/weather_reply.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/settings_file.h"
#include "stage/library.h"
#include "stage/lifetime.h"
#include "stage/node.h"
#include "stage/scheduler.h"

namespace modules {

// The forecast strip: one bar per day that turns in after the other.
class weerwidget {
  public:
    weerwidget(platform::Device& device, stage::Library& library, const platform::SettingsFile& settings,
               stage::Node::Ptr node);
    ~weerwidget();
    weerwidget(const weerwidget&) = delete;
    weerwidget& operator=(const weerwidget&) = delete;

    void startwidget(double doelbreed, double doelhoog, const std::string& plaats, int dagen);
    // False when the reply is the service's error (shown instead of the bars).
    bool processXML(const std::string& body, const std::string& contentType = {});
    // Told of each reply: true when the service answered (also with an error of its own), false
    // when the request failed.
    void setAnswered(std::function<void(bool)> fn) { answered_ = std::move(fn); }
    // Without a reply the forecast last read comes from the device's kept copies; fn hears of it.
    void setKeptShown(std::function<void(const platform::KeptCopy&)> fn) { keptShown_ = std::move(fn); }

    [[nodiscard]] const std::vector<stage::Node::Ptr>& balken() const { return balken_; }
    [[nodiscard]] stage::Node& node() { return *node_; }

  private:
    void dagbalken(const std::vector<WeatherDay>& days);
    void aniTimerF();

    platform::Device& device_;
    stage::Library& library_;
    const platform::SettingsFile& settings_;
    stage::Node::Ptr node_;
    std::string weerURL_;
    int dagen_ = 5;
    double doelbreed_ = 320, doelhoog_ = 180;
    int dagvanweek_ = 0;
    std::vector<stage::Node::Ptr> balken_;
    std::vector<double> richting_;
    std::size_t bteller_ = 0, bvorig_ = 0;
    stage::Timer aniTimer_;
    stage::ScopedConnection aniTick_;
    std::optional<platform::RequestId> request_;
    std::function<void(bool)> answered_;
    std::function<void(const platform::KeptCopy&)> keptShown_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed object.
    stage::Lifetime leven_;
};

}  // namespace modules
