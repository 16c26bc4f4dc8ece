#pragma once

namespace state {

// The canvas layout, in units of the 320-wide canvas.
// The top bar's height: where the menu's bar stops and what the list's filler leaves free.
inline constexpr double kTopBarHeight = 66.67;
// Where a list rests: its top at the top bar's lower edge (two thirds of 100).
inline constexpr double kRest = 66.66666666666;
// The article bar at the bottom.
inline constexpr double kNavBarHeight = 40;
// The article's web view: from just under the top bar down to the article bar.
inline constexpr double kWebViewTop = 66.65;
inline constexpr double kWebViewInset = 106.65;  // the top bar and the article bar together

}  // namespace state
