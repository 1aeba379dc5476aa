#pragma once
// A fresh directory under the system temp folder, removed with everything in it
// when the object goes.
#include <filesystem>
#include <string>

class TempDir {
  public:
    explicit TempDir(const std::string& prefixo = "zorbal");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& nome) const { return path_ + "/" + nome; }

  private:
    std::string path_;
};
