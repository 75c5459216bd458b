#include "calc/packed_row_input.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace qarv {
namespace {

// Layout: each name as a 32-bit length and its bytes; each block's values
// as a 32-bit mask of the values held and those values; the ferric ratio
// and the oxide errors behind a presence byte.
void putBytes(std::string& out, const void* data, std::size_t size) {
    out.append(static_cast<const char*>(data), size);
}

template <typename T>
void put(std::string& out, T value) {
    putBytes(out, &value, sizeof value);
}

void putName(std::string& out, const std::string& name) {
    put(out, static_cast<std::uint32_t>(name.size()));
    out += name;
}

void putValues(std::string& out, std::span<const double> values) {
    static_assert(kOxideCount <= 32 && kThioElementCount <= 32 && kSelenoElementCount <= 32);
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(values[i]) != 0) mask |= std::uint32_t{1} << i;
    }
    put(out, mask);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (mask & (std::uint32_t{1} << i)) put(out, values[i]);
    }
}

class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <typename T>
    T get() {
        T value{};
        if (pos_ + sizeof value <= in_.size()) std::memcpy(&value, in_.data() + pos_, sizeof value);
        pos_ += sizeof value;
        return value;
    }
    std::string name() {
        const auto size = get<std::uint32_t>();
        std::string out(in_.substr(std::min(pos_, in_.size()), size));
        pos_ += size;
        return out;
    }
    void values(std::span<double> values) {
        const auto mask = get<std::uint32_t>();
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = mask & (std::uint32_t{1} << i) ? get<double>() : 0.0;
    }

  private:
    std::string_view in_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string packRowInput(const RowInput& input) {
    std::string out;
    putName(out, input.oxySampleName);
    putName(out, input.thio.sampleName);
    putName(out, input.seleno.sampleName);
    putValues(out, input.oxides);
    putValues(out, input.thio.wt);
    putValues(out, input.seleno.wt);
    put(out, static_cast<std::uint8_t>(input.fe3.has_value()));
    if (input.fe3) {
        put(out, input.fe3->value);
        put(out, input.fe3->source);
    }
    put(out, static_cast<std::uint8_t>(input.oxideErrors.has_value()));
    if (input.oxideErrors) putValues(out, *input.oxideErrors);
    out.shrink_to_fit();  // kept for long: no room to spare
    return out;
}

RowInput unpackRowInput(std::string_view packed) {
    Reader in(packed);
    RowInput out;
    out.oxySampleName = in.name();
    out.thio.sampleName = in.name();
    out.seleno.sampleName = in.name();
    in.values(out.oxides);
    in.values(out.thio.wt);
    in.values(out.seleno.wt);
    if (in.get<std::uint8_t>() != 0) {
        FerricRatio ratio;
        ratio.value = in.get<double>();
        ratio.source = in.get<FerricSource>();
        out.fe3 = ratio;
    }
    if (in.get<std::uint8_t>() != 0) {
        OxideValues errors{};
        in.values(errors);
        out.oxideErrors = errors;
    }
    return out;
}

}  // namespace qarv
