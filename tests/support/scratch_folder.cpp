/*
 * Creates a unique folder through mkdtemp, which rewrites the six X's of the pattern in place.
 */
#include "scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>

namespace fs = std::filesystem;

TScratchFolder::TScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zvonar-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TScratchFolder::~TScratchFolder() {
    // With an error_code, a failed removal does not throw from the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}
