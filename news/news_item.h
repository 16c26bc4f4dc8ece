#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace news {

// One news item, whatever its source: seven text fields. They are kept one after another in one
// buffer, so that an item costs one allocation rather than one for each long field (a feed of 20
// converts in half the time).
class nieuwsitem {
  public:
    enum Field : std::size_t { kTitel, kPubdt, kLinkurl, kArtikel, kSmallpic, kLargepic, kTip, kFieldCount };

    class Writer;

    nieuwsitem() = default;
    nieuwsitem(std::string_view titel, std::string_view pubdt, std::string_view linkurl,
               std::string_view artikel, std::string_view smallpic, std::string_view largepic,
               std::string_view tip);

    [[nodiscard]] std::string_view field(Field f) const {
        const std::size_t from = f == 0 ? 0 : ends_[f - 1];
        return std::string_view(text_).substr(from, (f < kFieldCount - 1 ? ends_[f] : text_.size()) - from);
    }
    [[nodiscard]] std::string_view titel() const { return field(kTitel); }  // plain text
    [[nodiscard]] std::string_view pubdt() const {
        return field(kPubdt);
    }  // DD-MM-YYYY HH:MM, shown as it stands
    [[nodiscard]] std::string_view linkurl() const { return field(kLinkurl); }  // for sharing
    [[nodiscard]] std::string_view artikel() const { return field(kArtikel); }  // HTML
    [[nodiscard]] std::string_view smallpic() const { return field(kSmallpic); }
    [[nodiscard]] std::string_view largepic() const { return field(kLargepic); }
    [[nodiscard]] std::string_view tip() const { return field(kTip); }  // "1" shows the tip mark

    [[nodiscard]] bool isTip() const;

  private:
    std::string text_;
    std::array<std::size_t, kFieldCount - 1> ends_{};  // where each field but the last ends
};

// An item written field by field in their order, straight into its buffer, in its place (in its
// list, say: nothing is moved afterwards). Fields not reached when the writer goes are empty.
class nieuwsitem::Writer {
  public:
    // `into` is written anew; `capacity`: the bytes of all seven fields, when known, for a single
    // allocation.
    explicit Writer(nieuwsitem& into, std::size_t capacity = 0) : item_(into) {
        item_.text_.clear();
        item_.text_.reserve(capacity);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() {
        while (field_ < kFieldCount - 1) next();
    }
    // The buffer the current field is appended to.
    [[nodiscard]] std::string& text() { return item_.text_; }
    Writer& append(std::string_view s) {
        item_.text_.append(s);
        return *this;
    }
    // The current field ends here; the next one starts.
    Writer& next() {
        if (field_ < kFieldCount - 1) item_.ends_[field_++] = item_.text_.size();
        return *this;
    }

  private:
    nieuwsitem& item_;
    std::size_t field_ = 0;
};

using itemlijst = std::vector<nieuwsitem>;

// The landscape gallery's pictures and titles: of the list filled last (`G...`) and of the slider
// list for the front page (`GV...`).
struct Galerij {
    std::vector<std::string> Gsliderpics, Gslidertitels, GVsliderpics, GVslidertitels;
};

// Numbers of the lists an article can come from.
enum lijstnummer : int { kCategoryList = 0, kBlock1 = 1, kBlock4 = 4, kSliderList = 5 };

}  // namespace news
