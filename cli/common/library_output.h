// Some board-library calls print to standard output. While a LibraryOutput is
// alive, file descriptor 1 goes elsewhere (standard error, or nowhere), so a
// tool's own standard output (a JSON document) stays parseable.
#pragma once

namespace kavrel::tool {

class LibraryOutput {
public:
    enum class To { standard_error, nowhere };
    explicit LibraryOutput(To to);
    ~LibraryOutput();
    LibraryOutput(const LibraryOutput&) = delete;
    LibraryOutput& operator=(const LibraryOutput&) = delete;

private:
    int saved_ = -1;
};

}  // namespace kavrel::tool
