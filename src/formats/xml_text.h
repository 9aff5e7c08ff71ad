// Text written into the XML files Pavimo makes (Tiled's tile sets and maps).
#pragma once
#include <string>

// text with the five characters XML gives meaning to written as references, for an
// attribute's value or an element's text.
inline std::string XML_ESCAPED(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}
