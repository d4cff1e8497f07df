#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Velmora::DevServer {

// Builds small, valid PDF documents for the dev server's library: pages of text lines in a
// standard font, optionally an outline with one entry per page, an image on the first page, and
// padding (an unused image stream) to reach a given size for benchmarks.
class SamplePdf {
public:
    struct Page {
        std::string Heading;  // also the page's outline entry
        std::vector<std::string> Lines;
    };

    std::vector<Page> Pages;
    bool WithOutline = false;
    bool WithImage = false;
    std::size_t PaddingBytes = 0;

    std::string Build() const;
};

}  // namespace Velmora::DevServer
