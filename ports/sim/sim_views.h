/*
 * Implements the platform's web view and text input in memory, keeping what the program sets so
 * that a test can read it back and act as the reader. Each object can be given a callback that its
 * destructor runs with the object's own address, so whoever keeps a list of live objects can drop
 * the pointer in time. Text inputs take a second callback that runs while one of them gains the
 * focus, because a field knows nothing of the others and cannot clear their focus itself.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/text_input.h"
#include "platform/web_view.h"
#include "stage/scheduler.h"

namespace sim {

// A web view with a history stack. Loads report their location at once and complete on the next
// turn of the clock, as a real view does; a test "follows a link" with navigate().
class SimWebView final : public platform::WebView {
  public:
    // The scheduler is held by reference, so it has to outlive the view. Without a gone callback
    // the view simply disappears unannounced.
    explicit SimWebView(stage::Scheduler& s, std::function<void(SimWebView*)> gone = {})
        : sched_(s), gone_(std::move(gone)) {}
    ~SimWebView() override {
        // Calling an empty std::function throws, which in a destructor would end the program,
        // hence the test. The members still exist while the callback runs, but the pointer is dead
        // soon after.
        if (gone_) gone_(this);
    }
    // A copy would carry the same gone_ and report an address its listener had never been given.
    // Deleting the copy operations also rules out moves, so the address stays the same for life.
    SimWebView(const SimWebView&) = delete;
    SimWebView& operator=(const SimWebView&) = delete;

    void setRect(const platform::PixelRect& r) override { rect_ = r; }
    [[nodiscard]] platform::PixelRect rect() const override { return rect_; }
    void attach() override { attached_ = true; }
    void detach() override { attached_ = false; }
    [[nodiscard]] bool attached() const override { return attached_; }
    void loadUrl(const std::string& url) override;
    void loadHtml(const std::string& html) override;
    // Each call replaces the whole list: allowing a and then b leaves only b.
    void allowFrames(std::vector<std::string> addresses) override { frames_ = std::move(addresses); }
    [[nodiscard]] std::string location() const override;
    // index_ starts at 0, so a view that has loaded nothing cannot go back either.
    [[nodiscard]] bool canGoBack() const override { return index_ > 0; }
    void goBack() override;
    void setLocationChanged(std::function<void(const std::string&)> fn) override {
        onLocation_ = std::move(fn);
    }
    void setLoadComplete(std::function<void()> fn) override { onComplete_ = std::move(fn); }

    // Takes the same path as a load by the program, so it counts and reports in the same way.
    void navigate(const std::string& url) { loadUrl(url); }  // the reader follows a link
    [[nodiscard]] const std::string& html() const;           // the page shown, when it came from a string
    [[nodiscard]] std::size_t loads() const { return loads_; }
    [[nodiscard]] const std::vector<std::string>& allowedFrames() const { return frames_; }

  private:
    struct Entry {
        std::string location;
        std::string html;
    };
    void show();
    stage::Scheduler& sched_;
    std::function<void(SimWebView*)> gone_;
    platform::PixelRect rect_;
    bool attached_ = false;
    std::vector<std::string> frames_;
    std::vector<Entry> history_;
    std::size_t index_ = 0;
    std::size_t loads_ = 0;
    stage::Delay pendingComplete_;
    std::function<void(const std::string&)> onLocation_;
    std::function<void()> onComplete_;
};

class SimTextInput final : public platform::TextInput {
  public:
    // `taking` is told when this field takes the focus, so that the others lose it.
    explicit SimTextInput(bool multiline, std::function<void(SimTextInput*)> gone = {},
                          std::function<void(SimTextInput*)> taking = {})
        : multiline_(multiline), gone_(std::move(gone)), taking_(std::move(taking)) {}
    ~SimTextInput() override {
        if (gone_) gone_(this);
    }
    SimTextInput(const SimTextInput&) = delete;
    SimTextInput& operator=(const SimTextInput&) = delete;

    void setRect(const platform::PixelRect& r) override { rect_ = r; }
    [[nodiscard]] platform::PixelRect rect() const override { return rect_; }
    void setFontSize(double px) override { fontSize_ = px; }
    void setMaxChars(int n) override { maxChars_ = n; }
    void setCapitalise(platform::Capitalise c) override { capitalise_ = c; }
    void setKeyboard(platform::Keyboard k) override { keyboard_ = k; }
    void setAutoCorrect(bool on) override { autoCorrect_ = on; }
    void setLocale(const std::string& locale) override { locale_ = locale; }
    [[nodiscard]] std::string text() const override { return text_; }
    // Stored whole, whatever maxChars_ says, and without running a callback.
    void setText(const std::string& t) override { text_ = t; }
    // Only an attached field can take the focus, as on a phone.
    void focus() override {
        // Leaves before taking_ runs, so a refused focus does not cost another field its own.
        if (!attached_) return;
        // Has to come before focused_ is set: a listener may call unfocus() on every field, this
        // one included, and the next line then still leaves this one focused.
        if (taking_) taking_(this);
        focused_ = true;
    }
    // Tells nobody, so a taking callback can call it on other fields without setting off another
    // round.
    void unfocus() { focused_ = false; }
    void attach() override { attached_ = true; }
    void detach() override {
        attached_ = false;
        // A detached field must not keep the focus, since focus() demands attachment. attach()
        // does not restore it, so the field needs a new focus() afterwards.
        focused_ = false;
    }
    [[nodiscard]] bool attached() const override { return attached_; }
    void setKeyboardClosed(std::function<void()> fn) override { onClosed_ = std::move(fn); }
    void setAccessibleName(const std::string& name) override { name_ = name; }
    void setAccessibleDescription(const std::string& d) override { description_ = d; }
    [[nodiscard]] const std::string& accessibleName() const { return name_; }
    [[nodiscard]] const std::string& accessibleDescription() const { return description_; }

    // The reader types (characters beyond the limit are dropped) and closes the keyboard; as on a
    // phone, closing it leaves the focus where it was.
    void type(const std::string& utf8);
    void closeKeyboard();
    [[nodiscard]] bool focused() const { return focused_; }
    [[nodiscard]] bool multiline() const { return multiline_; }
    [[nodiscard]] double fontSize() const { return fontSize_; }
    [[nodiscard]] int maxChars() const { return maxChars_; }
    [[nodiscard]] platform::Capitalise capitalise() const { return capitalise_; }
    [[nodiscard]] platform::Keyboard keyboard() const { return keyboard_; }
    [[nodiscard]] bool autoCorrect() const { return autoCorrect_; }
    [[nodiscard]] const std::string& locale() const { return locale_; }

  private:
    // Fixed at construction, as there is no setter for it.
    bool multiline_;
    std::function<void(SimTextInput*)> gone_;
    std::function<void(SimTextInput*)> taking_;
    platform::PixelRect rect_;
    double fontSize_ = 12;
    int maxChars_ = 0;
    platform::Capitalise capitalise_ = platform::Capitalise::None;
    platform::Keyboard keyboard_ = platform::Keyboard::Text;
    bool autoCorrect_ = false;
    std::string locale_;
    std::string text_;
    std::string name_;
    std::string description_;
    bool focused_ = false;
    bool attached_ = false;
    std::function<void()> onClosed_;
};

}  // namespace sim
