#pragma once

#include <optional>
#include <string>
#include <vector>

// A scratch phone file system: a fresh directory that VELMORA_ROOT points at while the object lives,
// with helpers to lay fixture files at the phone's fixed paths and read them back. VELMORA_ROOT is
// put back as it was and the directory removed with everything in it when the object goes.
class PhoneRoot {
public:
    // Makes the directory under base, or under the system's temporary directory when base is empty;
    // throws std::runtime_error when it cannot.
    explicit PhoneRoot(const std::string& base = std::string());
    ~PhoneRoot();
    PhoneRoot(const PhoneRoot&) = delete;
    PhoneRoot& operator=(const PhoneRoot&) = delete;

    // The directory standing for "/".
    const std::string& dir() const { return dir_; }
    // dir() followed by a fixed path such as "/tmp".
    std::string at(const std::string& fixedPath) const;
    // Writes content at the fixed path, making the directories on the way; false when it could not.
    bool write(const std::string& fixedPath, const std::string& content) const;
    // The content of the file at the fixed path; "<missing>" when there is none.
    std::string read(const std::string& fixedPath) const;
    // The content of the file at the fixed path; nothing when it cannot be read.
    std::optional<std::string> contents(const std::string& fixedPath) const;
    // The contents of the menu tree, SysRegistry, InstalledDB, CardRegistry and UserRegistry, in that
    // order, as read gives each.
    std::vector<std::string> menuFiles() const;
    // The names in the directory at the fixed path, sorted; empty when it does not exist.
    std::vector<std::string> list(const std::string& fixedPath) const;
    // Replaces every "$ROOT" in text by dir().
    std::string expand(const std::string& text) const;

private:
    std::string dir_;
    std::string savedRoot_;
    bool hadRoot_ = false;
};

// Makes the folders of the phone's fixed files under root (root itself too): the menu tree's, the
// registries' and the temporary folder. Throws std::filesystem::filesystem_error when it cannot.
void makePhoneFolders(const std::string& root);

// n dots, for writing expected progress lines.
std::string dots(std::size_t n);

// Identifiers for fixtures, defined here so that tables built at start-up can use them: U, V, W for
// applications, F, G for folders, X for one more.
inline const std::string U = "11111111-1111-4111-8111-111111111111";
inline const std::string V = "22222222-2222-4222-8222-222222222222";
inline const std::string W = "33333333-3333-4333-8333-333333333333";
inline const std::string F = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
inline const std::string G = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";
inline const std::string X = "eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee";
