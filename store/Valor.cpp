#include "store/Valor.h"

#include <charconv>
#include <cstdlib>

std::string Valor::AsString() const {
    struct V {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, v);
            return std::string(buf, r.ptr);
        }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const Blob& v) const { return v.bytes; }
    };
    return std::visit(V{}, d_);
}

int64_t Valor::AsInteger() const {
    struct V {
        int64_t operator()(std::monostate) const { return 0; }
        int64_t operator()(int64_t v) const { return v; }
        int64_t operator()(double v) const { return int64_t(v); }
        int64_t operator()(const std::string& v) const { return std::strtoll(v.c_str(), nullptr, 10); }
        int64_t operator()(const Blob& v) const { return std::strtoll(v.bytes.c_str(), nullptr, 10); }
    };
    return std::visit(V{}, d_);
}

double Valor::AsFloat() const {
    struct V {
        double operator()(std::monostate) const { return 0; }
        double operator()(int64_t v) const { return double(v); }
        double operator()(double v) const { return v; }
        double operator()(const std::string& v) const { return std::strtod(v.c_str(), nullptr); }
        double operator()(const Blob& v) const { return std::strtod(v.bytes.c_str(), nullptr); }
    };
    return std::visit(V{}, d_);
}
