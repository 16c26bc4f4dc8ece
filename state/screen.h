#pragma once

namespace state {

// What is in front (`scherm`). The values are the screen numbers the app has always used, so a
// number in a report or a test reads the same as before.
enum class Scherm : int {
    voorpagina = 0,         // the front page
    artikelVoorpagina = 1,  // an article opened from the front page or its slider
    categorie = 3,          // the category window: a category list or the offers
    artikelCategorie = 4,   // an article opened from a category list
    catKeus = 5,            // the category choice
    stelling = 7,           // the statement of the day
    stellingHoe = 71,       // the statement's how-to page
    weer = 8,               // the weather screen
    delen = 9,              // the web panel with a share page
    advertentie = 10,       // the web panel with a banner's target
    sluiten = 13,           // the exit dialog
    aanbieding = 14,        // a full-screen offer
    adverteren = 16,        // the advertising enquiry form
    tekstgrootte = 17,      // the text size of the web pages
    grootBeeld = 100,       // the enlarged article picture, in landscape
    grootSlider = 150,      // the big slider of the list's pictures, in landscape
    tipArtikel = 200,       // tip wizard: title and text
    tipIllustratie = 201,   // tip wizard: photo
    tipVermelding = 202,    // tip wizard: name and e-mail address
    tipVersturen = 203,     // tip wizard: send
    tipBezig = 204,         // tip wizard: sending
};

[[nodiscard]] constexpr int nummer(Scherm s) {
    return static_cast<int>(s);
}

}  // namespace state
