#pragma once

#include <functional>
#include <optional>

#include "edition/applied_edition.h"
#include "platform/image_codec.h"
#include "stage/image.h"
#include "stage/library.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "state/navigation_ops.h"
#include "state/root_state.h"
#include "state/screen.h"

namespace edition {

// What the full-screen offer asks of the app around it: the viewing time and its report.
class FullScreenOfferHost {
  public:
    virtual void adOpent() = 0;
    virtual void adSluit() = 0;
    virtual void advertentieBI(int nr) = 0;
    [[nodiscard]] virtual const AppliedEdition& editie() const = 0;

  protected:
    ~FullScreenOfferHost() = default;
};

// The pictures the offers list keeps, by list position (the list lies above edition/).
class OfferPictures {
  public:
    [[nodiscard]] virtual std::optional<stage::Image> opgeslagenAanbieding(int position) const = 0;

  protected:
    ~OfferPictures() = default;
};

// An offer of the offers list shown full screen, turned to landscape, until it is tapped.
class FullScreenOffer {
  public:
    // The offer shows on `parent`, over everything there.
    FullScreenOffer(state::NavigatieOps& nav, stage::Library& library, const platform::ImageCodec& codec,
                    stage::Node& parent, const state::Canvas& canvas, FullScreenOfferHost& host);
    FullScreenOffer(const FullScreenOffer&) = delete;
    FullScreenOffer& operator=(const FullScreenOffer&) = delete;

    // The offers list, built after the offer, whose kept pictures it shows.
    void attachPictures(const OfferPictures& pictures) { pictures_ = &pictures; }

    void BAklik(int position, int nr);
    void BAgterugF();
    [[nodiscard]] stage::Node& view() { return *view_; }

  private:
    void placeCaption();
    void showPicture(stage::Image image);
    const OfferPictures* pictures_ = nullptr;
    state::NavigatieOps& nav_;
    const platform::ImageCodec& codec_;
    stage::Node& parent_;
    const state::Canvas& canvas_;
    FullScreenOfferHost& host_;
    stage::Node::Ptr view_;
    double captionSize_ = 11;  // as the artwork has it
    stage::ScopedConnection tap_;
    state::Scherm BAvorigscherm_ = state::Scherm::voorpagina;
    int BAlaatst_ = 0;
};

}  // namespace edition
