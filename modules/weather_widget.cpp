/*
 * Fetches the forecast for a place and draws it as a strip of day bars that turn into view one
 * after the other. startwidget fixes the size and the number of days and sends the request;
 * processXML turns the reply, fresh or kept, into bars through dagbalken, or into an error
 * message. A timer then drives aniTimerF, which walks through balken_ and richting_ by a shared
 * index. The owner hears the outcome through answered_, and of a kept copy through keptShown_ just
 * before that.
 */
#include "modules/weather_widget.h"

#include <cmath>

#include "modules/weather_words.h"
#include "platform/dates.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace modules {

namespace {
// Height that dagbalken reckons for the unscaled strip when it fits it into the target height.
constexpr double kVakhoog = 221.95;
constexpr double kReveal = 0.8;
constexpr double kArrow = 0.5;
constexpr double kTurnedIn = 40;

}  // namespace

weerwidget::weerwidget(platform::Device& device, stage::Library& library,
                       const platform::SettingsFile& settings, stage::Node::Ptr node)
    : device_(device),
      library_(library),
      settings_(settings),
      node_(std::move(node)),
      aniTimer_(device.stage().scheduler(), 200) {
    // ISO counts Monday as 1, so this runs from 0 for Monday to 6 for Sunday.
    dagvanweek_ = platform::isoWeek(device_.localNow()).dagnummer - 1;
    aniTick_ = aniTimer_.ticked().connect([this] { aniTimerF(); });
}

weerwidget::~weerwidget() {
    if (request_) device_.http().cancel(*request_);
}

void weerwidget::startwidget(double doelbreed, double doelhoog, const std::string& plaats,
                             int dagenGevraagd) {
    // Kept for later: processXML sets the message's width by them and dagbalken divides by both,
    // so neither may be zero.
    doelbreed_ = doelbreed;
    doelhoog_ = doelhoog;
    if (auto a = node_->child("achtergrond")) {
        a->setWidth(doelbreed);
        a->setHeight(doelhoog);
    }
    // Held between 3 and 5: a request for 1 day becomes 3, one for 9 becomes 5. The same number
    // goes into the address, the copy's name and the reading of the reply.
    dagen_ = std::clamp(dagenGevraagd, 3, 5);
    weerURL_ = settings_.get("weatherapi") + "/free/v1/weather.ashx?q=" + plaats +
               "&format=xml&num_of_days=" + std::to_string(dagen_) + "&key=" + settings_.get("weatherkey");
    // A request that fails leaves the bare background; the screen around it says so.
    if (request_) device_.http().cancel(*request_);
    // Kept under the place and the days, not the address: that holds the service's key.
    const std::string kopie = "weer/verwachting/" + plaats + "/" + std::to_string(dagen_);
    // `kopie` is captured by value, as the local is gone by the time the reply comes.
    request_ = device_.http().get(weerURL_, [this, kopie](const platform::HttpResponse& r) {
        request_.reset();
        // Kept only when it could be shown as a forecast, so an error from the service does not
        // replace a good copy.
        if (r.ok && processXML(r.body, r.contentType)) {
            device_.kept().keep({{kopie, r.body, r.contentType, device_.epochMs()}});
        } else if (!r.ok && r.status == 0) {
            if (const auto c = device_.kept().find(kopie); c && processXML(c->bytes, c->contentType)) {
                if (keptShown_) keptShown_(*c);
                if (answered_) answered_(true);
                return;
            }
        }
        // This tells of the request, not of the forecast: after an error from the service it is
        // still true, so the weather screen puts no failure message of its own over the error
        // text.
        if (answered_) answered_(r.ok);
    });
}

bool weerwidget::processXML(const std::string& body, const std::string& contentType) {
    const WeatherReply reply = readWeather(body, dagen_, dagvanweek_, contentType);
    if (!reply.error.empty()) {
        auto msg = library_.make("errorbericht");
        msg->setPos(10, 10);
        node_->addChild(msg);
        if (auto t = msg->childAs<stage::TextField>("error_txt")) {
            // A margin of 10 on both sides: a width of 320 leaves 300.
            t->setWidth(doelbreed_ - 20);
            t->setText("De weer feed geeft de volgende error: " + reply.error);
        }
        return false;
    }
    dagbalken(reply.days);
    return true;
}

void weerwidget::dagbalken(const std::vector<WeatherDay>& days) {
    auto strip = node_->child("balken_mc");
    if (!strip) return;
    stage::Access list = strip->access();
    list.role = stage::Role::List;
    list.label = "Weerbericht";
    strip->setAccess(std::move(list));
    for (std::size_t i = 0; i < days.size(); ++i) {
        auto bar = library_.make("weerbalk");
        // Unseen and turned away until the timer's tick for this bar.
        bar->setAlpha(0);
        strip->addChild(bar);
        for (auto [field, text] :
             {std::pair{"dag_txt", days[i].dagnaam}, std::pair{"temp_txt", days[i].temperatuur + "°"},
              std::pair{"wk_txt", days[i].windkracht}}) {
            if (auto t = bar->childAs<stage::TextField>(field)) {
                t->setText(text);
                t->setBold(true);
            }
        }
        // One item of the forecast's list to a reader, said as a sentence, not a column of figures;
        // the keyboard goes from day to day.
        stage::Access said = bar->access();
        said.role = stage::Role::ListItem;
        said.label = daySentence(days[i]);
        bar->setAccess(std::move(said));
        bar->setX(80.0 * static_cast<double>(i));
        bar->setRotationY(kTurnedIn);
        if (auto holder = bar->child("pic_mc")) {
            // Codes without a picture of their own show none.
            if (auto img = library_.picture("pictures/p" + days[i].code + ".png")) {
                auto pic = stage::Picture::make(*img, "beeld");
                pic->setSmoothing(true);
                holder->addChild(pic);
            }
        }
        // Both lists grow together, so that one index gives a bar and its wind direction in
        // aniTimerF.
        balken_.push_back(bar);
        richting_.push_back(days[i].windrichting);
    }
    const double vakbreed = (static_cast<double>(dagen_) - 1) * 70 + 60;
    // The tighter of the two sides decides. Five days at 320 by 180: the width gives 340 / 320 =
    // 1.06, the height 221.95 / 180 = 1.23, so r is 1.23 and the scale 0.75 / 1.23, about 0.61.
    const double r = std::max(vakbreed / doelbreed_, kVakhoog / doelhoog_);
    strip->setScale(0.75 / r);
    // Dividing by 2.2 instead of 2 puts the strip a little left of the middle: with a width of 210
    // it stands at 50, not 55.
    strip->setX((doelbreed_ - strip->width()) / 2.2);
    bteller_ = bvorig_ = 0;
    aniTimer_.reset();
    aniTimer_.start();
}

// Starts one bar per tick. An empty forecast stops the timer at its first tick.
void weerwidget::aniTimerF() {
    if (bteller_ >= balken_.size()) {
        aniTimer_.stop();
        return;
    }
    auto bar = balken_[bteller_];
    auto& tweens = device_.stage().tweens();
    tweens.to(bar, stage::Prop::Alpha, 1, kReveal, stage::Ease::QuadOut);
    // The turns last equally long, so they end in the order they began; bvorig_ follows behind
    // bteller_ and sets the bar that has just finished to exactly 0.
    tweens.to(bar, stage::Prop::RotationY, 0, kReveal, stage::Ease::QuadOut, leven_.guard([this] {
        if (bvorig_ < balken_.size()) balken_[bvorig_++]->setRotationY(0);
    }));
    if (auto pijl = bar->find("windvaan.pijl"))
        tweens.to(pijl, stage::Prop::Rotation, richting_[bteller_], kArrow);
    if (++bteller_ >= balken_.size()) aniTimer_.stop();
}

}  // namespace modules
