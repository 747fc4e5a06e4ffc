#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The file a path names at this moment, told apart from any other file: one that was
// deleted and made again, or replaced by a copy, has another identity.
class TFileIdentity {
  public:
    // Nothing when no file is at the path.
    static std::optional<TFileIdentity> Of(const std::string& path);

    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;

  private:
    TFileIdentity(std::uint64_t device, std::uint64_t file) : device_(device), file_(file) {}

    std::uint64_t device_;
    std::uint64_t file_;
};
