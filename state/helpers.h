#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/text_field.h"

namespace state {

// The element nearest to value; ties go to the earlier element; elements that are not numbers
// (nullopt) are skipped. An empty list gives the largest finite double.
[[nodiscard]] double findClosest(const std::vector<std::optional<double>>& list, double value);

// A random permutation; the given list is consumed. random() is uniform in [0, 1).
template <typename T>
std::vector<T> randomizeArray(std::vector<T>& list, const std::function<double()>& random) {
    std::vector<T> out;
    out.reserve(list.size());
    while (!list.empty()) {
        auto i = static_cast<std::size_t>(random() * static_cast<double>(list.size()));
        if (i >= list.size()) i = list.size() - 1;
        out.push_back(std::move(list[i]));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return out;
}

// Every non-overlapping occurrence of `what`, left to right, without looking again at what was put in.
[[nodiscard]] std::string replaceAll(std::string_view text, std::string_view what, std::string_view with);

// Fits the field's height to its text (plus 2 units), keeping its width.
void autoSizeTF(stage::TextField& field);

// First index whose element equals the text, or -1.
[[nodiscard]] int findInArray(const std::vector<std::string>& list, const std::string& value);

// A text read as a number: blanks around it allowed ("07" and " 7 " are 7); nullopt for anything
// that is not a finite number.
[[nodiscard]] std::optional<double> readNumber(std::string_view text);
// A number in plain decimal digits, never in exponent form: whole numbers without a fraction.
[[nodiscard]] std::string plainDecimal(double v);

// A new device identifier: 32 upper-case hex digits of a SHA-1 in groups 8-4-4-4-12.
[[nodiscard]] std::string makeGuid(double epochMs, const std::string& deviceDescription, double random,
                                   const std::function<std::string(const std::string&)>& sha1Hex);

}  // namespace state
