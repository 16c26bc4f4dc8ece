#pragma once

#include <array>
#include <cstddef>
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
    void imageSelected(std::string bytes);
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

    // A tip that got no reply is kept on the device (its title, its text and how far its photo
    // got) under this key, offered at the next opening, and dropped once a tip went.
    static constexpr const char* kBewaardeTip = "tip/bewaard";
    // Its photo, held beside it: the picked file, and the two pictures as first encoded for the
    // upload (sent again byte for byte, as within one opening).
    static constexpr const char* kBewaardeFoto = "tip/bewaard/foto";
    static constexpr const char* kBewaardKlein = "tip/bewaard/k";
    static constexpr const char* kBewaardGroot = "tip/bewaard/g";
    // The largest picked file kept with a tip. The device's offline store holds 8 MiB in all and the
    // paper's copies make room for a held tip, so half of it at most; that takes a phone camera's
    // JPEG of 12 megapixels (2 to 4 MB). A larger photo is not kept, and the reader is told.
    static constexpr std::size_t kMaxBewaardeFoto = 4 * 1024 * 1024;
    // The server takes the pictures only within 30 minutes of their registration: a registration
    // older than this when its pictures are still to go is made anew. The rest leaves room for the
    // sending's own time and for clocks that differ.
    static constexpr double kAanmeldingGeldigMs = 25 * 60 * 1000;
    static constexpr int kJpegQuality = 80;
    // No step of the sending waits longer than this for its reply.
    static constexpr double kRequestLimitMs = 30000;
    static constexpr const char* kNotSent =
        "Je tip kon niet worden verstuurd. Controleer je verbinding en probeer het opnieuw.";
    static constexpr const char* kZonderFoto =
        "De foto kon niet worden opgeslagen. Je kunt de tip zonder foto versturen, of teruggaan en het "
        "later opnieuw proberen.";
    // Said when the sending got no reply and the tip could be kept only in part, or not at all.
    static constexpr const char* kBewaardZonderFoto =
        "Je tip kon niet worden verstuurd en is zonder foto bewaard: de foto is groter dan 4 MB. Probeer "
        "het opnieuw voordat je Nieuwstip sluit, anders gaat de foto niet mee.";
    static constexpr const char* kBewaardZonderRuimte =
        "Je tip kon niet worden verstuurd en is zonder foto bewaard: er is op dit toestel geen ruimte voor "
        "de foto. Probeer het opnieuw voordat je Nieuwstip sluit, anders gaat de foto niet mee.";
    static constexpr const char* kNietBewaard =
        "Je tip kon niet worden verstuurd en kon ook niet op dit toestel worden bewaard. Probeer het "
        "opnieuw voordat je Nieuwstip sluit.";
    // Added to step 1's line when a kept tip's photo did not come back.
    static constexpr const char* kFotoNietTerug =
        " De foto kon niet worden bewaard: voeg hem opnieuw toe om hem mee te sturen.";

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
    void upload(char size, std::function<void()> next);
    // The picture of that size ('k' or 'g') as uploaded: encoded once, then the same bytes.
    const std::string& jpeg(char size);
    void await(platform::RequestId id);
    void settled(platform::RequestId id);
    void mislukt();
    // No reply at all: the tip is kept, and what of it could not be kept is said now.
    void geenAntwoord();
    // The message for what could not be kept, or nullptr when all of it was.
    const char* bewaarTip();
    void bewaardeTipTerug();
    void bewaardeFotoTerug();
    void dropBewaardeFoto();
    void zonderFotoAanbieden();
    void stopSending();
    // A new photo or turn: the pictures the server may have are no longer this tip's.
    void forgetIllustration();
    // A registration too old for its pictures: the next sending registers the same pictures anew.
    void forgetRegistration();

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
    // The picked file, for keeping the tip with its photo; empty when over kMaxBewaardeFoto.
    std::string gekozen_;
    bool kiezen_ = false;      // the picker is open
    bool geenPicker_ = false;  // this device cannot browse its photos
    // The sending's progress with the photo, kept for a second try: the draw, the registration
    // taken, the number, the pictures' addresses taken; and the reader's choice to send without it.
    std::optional<double> tcode_;
    double aangemeldMs_ = 0;  // when the registration of tcode_ was first sent
    // Handed out with the registration: the server takes the pictures only with it.
    std::string uploadKey_;
    // The pictures as first encoded, sent byte for byte again on a second try: the server answers
    // the same bytes as stored and refuses others.
    std::map<char, std::string> encoded_;
    bool basisGenomen_ = false;
    bool urlGenomen_ = false;
    // The large picture's reply came: the server has the pictures, only the tip is left.
    bool fotoGenomen_ = false;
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
