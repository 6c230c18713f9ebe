#pragma once

#include <string>
#include <vector>

// A scratch phone file system for one test: a fresh directory that VELMORA_ROOT points at while the
// object lives, with helpers to lay fixture files at the phone's fixed paths and read them back.
class PhoneRoot {
public:
    PhoneRoot();
    ~PhoneRoot();
    PhoneRoot(const PhoneRoot&) = delete;
    PhoneRoot& operator=(const PhoneRoot&) = delete;

    // The directory standing for "/".
    const std::string& dir() const { return dir_; }
    // dir() followed by a fixed path such as "/tmp".
    std::string at(const std::string& fixedPath) const;
    // Writes content at the fixed path, making the directories on the way.
    void write(const std::string& fixedPath, const std::string& content) const;
    // The content of the file at the fixed path; "<missing>" when there is none.
    std::string read(const std::string& fixedPath) const;
    // The names in the directory at the fixed path, sorted; empty when it does not exist.
    std::vector<std::string> list(const std::string& fixedPath) const;
    // Replaces every "$ROOT" in text by dir().
    std::string expand(const std::string& text) const;

private:
    std::string dir_;
    std::string savedRoot_;
    bool hadRoot_ = false;
};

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
