#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"
#include "stage/node.h"
#include "stage/scheduler.h"

namespace shell {
class appbasis;
}

namespace modules {

// The Beaufort force of a wind speed in km/h.
[[nodiscard]] int berwk(double kmh);

// One day of the forecast.
struct WeatherDay {
    std::string temperatuur;
    std::string windkracht;
    double windrichting = 0;
    std::string code;
    std::string dagnaam;
};

// The service's reply: the error message, or today and the following days (at most `dagen` in all).
struct WeatherReply {
    std::string error;
    std::vector<WeatherDay> days;
};
[[nodiscard]] WeatherReply readWeather(std::string_view xml, int dagen, int dagvanweek);

// The forecast strip: one bar per day that turns in after the other.
class weerwidget {
  public:
    weerwidget(shell::appbasis& root, stage::Node::Ptr node);
    ~weerwidget();
    weerwidget(const weerwidget&) = delete;
    weerwidget& operator=(const weerwidget&) = delete;

    void startwidget(double doelbreed, double doelhoog, const std::string& plaats, int dagen);
    void processXML(const std::string& body);

    [[nodiscard]] const std::vector<stage::Node::Ptr>& balken() const { return balken_; }
    [[nodiscard]] stage::Node& node() { return *node_; }
    std::string weerURL;
    int dagen = 5;

    static constexpr const char* kWeekdagen[7] = {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO"};

  private:
    void dagbalken(const std::vector<WeatherDay>& days);
    void aniTimerF();

    shell::appbasis& root_;
    stage::Node::Ptr node_;
    double doelbreed_ = 320, doelhoog_ = 180;
    int dagvanweek_ = 0;
    std::vector<stage::Node::Ptr> balken_;
    std::vector<double> richting_;
    std::size_t bteller_ = 0, bvorig_ = 0;
    stage::Timer aniTimer_;
    std::optional<platform::RequestId> request_;
};

}  // namespace modules
