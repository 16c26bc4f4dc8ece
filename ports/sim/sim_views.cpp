/*
 * Keeps the page history of a simulated web view and adds typed text to a simulated field. Loads
 * and steps back change the history first, then share one routine that reports the location at
 * once and schedules completion with a zero delay.
 */
#include "ports/sim/sim_views.h"

namespace sim {

void SimWebView::loadUrl(const std::string& url) {
    // A load after going back drops the pages ahead: with A, B, C and index 0, loading D leaves A,
    // D.
    if (index_ + 1 < history_.size()) history_.resize(index_ + 1);
    history_.push_back({url, {}});
    index_ = history_.size() - 1;
    show();
}

void SimWebView::loadHtml(const std::string& html) {
    if (index_ + 1 < history_.size()) history_.resize(index_ + 1);
    history_.push_back({kHtmlLocation, html});
    index_ = history_.size() - 1;
    show();
}

std::string SimWebView::location() const {
    return history_.empty() ? std::string() : history_[index_].location;
}

const std::string& SimWebView::html() const {
    static const std::string kNone;
    return history_.empty() ? kNone : history_[index_].html;
}

void SimWebView::goBack() {
    if (!canGoBack()) return;
    --index_;
    show();
}

void SimWebView::show() {
    ++loads_;
    if (onLocation_) onLocation_(location());
    pendingComplete_ = stage::Delay(sched_, 0, [this] {
        if (onComplete_) onComplete_();
    });
}

void SimTextInput::type(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        // Counts characters by skipping UTF-8 continuation bytes, so a two-byte letter counts
        // once. A limit of 0 or less means no limit.
        std::size_t chars = 0;
        for (unsigned char t : text_) chars += (t & 0xC0) != 0x80;
        if (maxChars_ > 0 && chars >= static_cast<std::size_t>(maxChars_)) return;
        if (!multiline_ && utf8[i] == '\n') {
            ++i;
            continue;
        }
        text_ += utf8.substr(i, len);
        i += len;
    }
}

void SimTextInput::closeKeyboard() {
    if (onClosed_) onClosed_();
}

}  // namespace sim
