#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/module.h"
#include "modules/module_host.h"
#include "modules/photo_framing.h"
#include "platform/device.h"
#include "platform/form_codec.h"
#include "platform/http.h"
#include "platform/text_input.h"
#include "stage/image.h"
#include "stage/library.h"
#include "stage/node.h"
#include "stage/scheduler.h"
#include "stage/signal.h"
#include "state/loader_ops.h"
#include "state/navigation_ops.h"

namespace modules {

// The news-tip wizard: a title and a text, an optional photo, an optional name and e-mail address,
// then sending it all to the editors (the photo's upload chain first when there is one).
class tipwidget final : public Module {
  public:
    // `sluit` slides the wizard out and puts back the screen it covered.
    tipwidget(platform::Device& device, stage::Library& library, state::NavigatieOps& nav,
              state::LaderOps& lader, ModuleHost& host, std::function<void()> sluit);
    ~tipwidget() override;
    tipwidget(const tipwidget&) = delete;
    tipwidget& operator=(const tipwidget&) = delete;

    // Module
    [[nodiscard]] stage::Node::Ptr node() const override { return node_; }
    [[nodiscard]] bool owns(state::Scherm s) const override;
    void terug(state::Scherm s) override;
    [[nodiscard]] const stage::Lifetime& leven() const override { return leven_; }
    void geopend() override { init(); }

    // The wizard's steps.
    void init();
    void einde1F();
    void einde2F();
    void artikelstap();
    void illustap();
    void vermeldingstap();
    void opstuurstap();
    void naarstap2();
    void naarstap4();
    void volgende();
    void vermeldingklikF();
    void emailklikF();
    void ladenF(const std::string& aan);

    // The photo.
    void fotoklikF();
    void CameraRollTest();
    void imageSelected(const std::string& bytes);
    void browseCanceled();
    void imageLoadFailed();
    void verwerkillus1();
    void verwerkillus2();
    void fotodraaiF();

    // Sending: the photo's upload chain when there is one, then the tip itself.
    void opsturenF();
    void basisSafe();
    void krijgId();
    void illu_url();
    void saveCroppedImage();
    void artikelOpslaan();
    void tipalert();

    // The four text fields.
    enum Veld : std::size_t { titelTXT, berichtTXT, naamTXT, emailTXT };
    [[nodiscard]] platform::TextInput& veld(Veld v) { return *velden_[v]; }

    [[nodiscard]] bool illuB() const { return illuB_; }
    [[nodiscard]] int illu_id() const { return illu_id_; }
    [[nodiscard]] int graden() const { return graden_; }
    // The upload's frames: 100 x 100 and 480 x 270, the sizes of their masks.
    [[nodiscard]] stage::Node::Ptr kleinpic() const { return kleinpic_; }
    [[nodiscard]] stage::Node::Ptr grootpic() const { return grootpic_; }

    // A tip that got no reply is kept on the device (its title and text) under this key, offered
    // at the next opening, and dropped once a tip went.
    static constexpr const char* kBewaardeTip = "tip/bewaard";
    static constexpr int kJpegQuality = 80;
    // No step of the sending waits longer than this for its reply.
    static constexpr double kRequestLimitMs = 30000;
    static constexpr const char* kNotSent =
        "Je tip kon niet worden verstuurd. Controleer je verbinding en probeer het opnieuw.";
    static constexpr const char* kZonderFoto =
        "De foto kon niet worden opgeslagen. Je kunt de tip zonder foto versturen, of teruggaan en het "
        "later opnieuw proberen.";

  private:
    void show(const char* path, bool visible);
    void setText(const char* path, const std::string& text);
    [[nodiscard]] bool ticked(const char* box) const;
    void tick(const char* box, bool on);
    void inert(bool on);
    void showStep(int step);
    void attach(Veld v, bool on);
    void focus(Veld v);
    void describe(Veld v, const char* marker);
    [[nodiscard]] bool withPhoto() const;
    void frame(stage::Node& frame);
    [[nodiscard]] stage::Rect maskOf(const stage::Node& frame) const;
    // The largest frame in pixels, as uploaded or as shown on this screen, whichever is larger.
    [[nodiscard]] int largestFrame() const;
    // One request of the sending: `next` runs with the reply's variables once the server took it;
    // anything else ends the sending with the message, and the tip stays as it was.
    void post(const std::string& url, const platform::FormFields& fields,
              std::function<void(const platform::FormFields&)> next);
    void upload(char size, const stage::Node& frame, std::function<void()> next);
    void await(platform::RequestId id);
    void settled(platform::RequestId id);
    void mislukt();
    void bewaarTip();
    void bewaardeTipTerug();
    void zonderFotoAanbieden();
    void stopSending();
    // A new photo or turn: the pictures the server may have are no longer this tip's.
    void forgetIllustration();

    std::string testenurl_;
    std::string savenurl_;
    platform::Device& device_;
    state::NavigatieOps& nav_;
    state::LaderOps& lader_;
    ModuleHost& host_;
    std::function<void()> sluit_;
    stage::Node::Ptr node_;
    stage::Node::Ptr kleinpic_;
    stage::Node::Ptr grootpic_;
    std::array<std::unique_ptr<platform::TextInput>, 4> velden_;
    std::vector<stage::ScopedConnection> knoppen_;

    bool illuB_ = false;
    int illu_id_ = 0;
    int graden_ = 0;
    std::optional<stage::Image> foto_;
    bool kiezen_ = false;      // the picker is open
    bool geenPicker_ = false;  // this device cannot browse its photos
    // The sending's progress with the photo, kept for a second try: the draw, the registration
    // taken, the number, the pictures' addresses taken; and the reader's choice to send without it.
    std::optional<double> tcode_;
    // Handed out with the registration: the server takes the pictures only with it.
    std::string uploadKey_;
    // The pictures as first encoded, sent byte for byte again on a second try: the server answers
    // the same bytes as stored and refuses others.
    std::map<char, std::string> encoded_;
    bool basisGenomen_ = false;
    bool urlGenomen_ = false;
    bool zonderFoto_ = false;

    // Requests of the sending in flight, each with its time limit.
    struct Lopend {
        platform::RequestId id;
        stage::Delay limit;
    };
    std::vector<Lopend> lopend_;
    // Last, so that it goes first: no completion or reply reaches a half-destroyed module.
    stage::Lifetime leven_;
};

}  // namespace modules
