#include "cli/common/board_library.h"

#include <dlfcn.h>

#include <filesystem>

namespace kavrel::tool {

namespace {

BoardLibrary load(Revision revision, const char* file, std::string& error, bool& ok) {
    BoardLibrary library{revision};
    // RTLD_LOCAL: the other revision's library may be loaded too, and each
    // must keep calling its own exports.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    // A sanitizer's dlopen is not the program's own, so the program's
    // run path is not searched: the library folder beside the program's
    // bin/, then the build tree's folder.
    if (handle == nullptr) {
        std::error_code ec;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) handle = dlopen((program.parent_path() / "../lib" / file).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr)
        handle = dlopen((std::string(KAVREL_BRDCTL_BUILD_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = std::string("cannot load the board library ") + file + ": " + (why ? why : "unknown reason");
        ok = false;
        return library;
    }
#define KAVREL_TOOL_RESOLVE(member, name) \
    library.member = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));
    KAVREL_TOOL_BOARD_EXPORTS(KAVREL_TOOL_RESOLVE)
#undef KAVREL_TOOL_RESOLVE
    ok = library.get_boards != nullptr && library.select != nullptr && library.connect != nullptr;
    if (!ok) error = std::string(file) + " is not a board library";
    return library;
}

struct Loaded {
    BoardLibrary library;
    bool ok = false;
    std::string error;
};

Loaded load_once(Revision revision, const char* file) {
    Loaded l;
    l.library = load(revision, file, l.error, l.ok);
    return l;
}

// Each library is loaded the first time it is asked for, not before.
const Loaded& loaded(Revision revision) {
    if (revision == Revision::revision_d) {
        static const Loaded revision_d = load_once(revision, KAVREL_BRDCTL_REVD_FILE);
        return revision_d;
    }
    static const Loaded early = load_once(revision, KAVREL_BRDCTL_EARLY_FILE);
    return early;
}

}  // namespace

const BoardLibrary* board_library(Revision revision, std::string& error) {
    const Loaded& l = loaded(revision);
    if (!l.ok) {
        error = l.error;
        return nullptr;
    }
    return &l.library;
}

const char* revision_name(Revision revision) { return revision == Revision::revision_d ? "D" : "early"; }

}  // namespace kavrel::tool
