#pragma once
// The machine's time zone (TZ) set for the life of the object and put back as it was after:
// tests that read the legal time whatever zone the machine itself is set to. gtest runs the
// tests of a binary on one thread, so the process-wide setting is the test's alone.
#include <cstdlib>
#include <ctime>
#include <string>

class ZonaDaMaquina {
  public:
    explicit ZonaDaMaquina(const char* tz) {
        if (const char* v = std::getenv("TZ")) antes_ = v, tinha_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZonaDaMaquina() {
        if (tinha_)
            setenv("TZ", antes_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZonaDaMaquina(const ZonaDaMaquina&) = delete;
    ZonaDaMaquina& operator=(const ZonaDaMaquina&) = delete;

  private:
    std::string antes_;
    bool tinha_ = false;
};
