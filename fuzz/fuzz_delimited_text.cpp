// The batch reader of delimited text: CSV, TSV and analysis-file block text,
// chosen by the first byte together with a separator and decimal character
// to give (or to find from the text), read record by record with small
// limits so that a huge record or field count shows as an error.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/read_number.h"
#include "sheet/delimited_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qarv;
    if (size < 1) return 0;
    const DelimitedFormat formats[] = {DelimitedFormat::Csv, DelimitedFormat::Tsv,
                                       DelimitedFormat::AnalysisFile};
    const char separators[] = {0, ',', ';', '\t'};
    const char decimals[] = {0, '.', ','};
    const DelimitedFormat format = formats[data[0] % 3];
    DelimitedDialect dialect;
    dialect.separator = separators[(data[0] / 3) % 4];
    dialect.decimal = decimals[(data[0] / 12) % 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    DelimitedLimits limits;
    limits.maxRecordBytes = 4096;
    limits.maxFields = 64;
    DelimitedReader reader;
    if (!reader.openBytes(bytes, format, limits, dialect)) return 0;
    const char separator = reader.separator();
    const char decimal = reader.decimal();
    if (separator != ',' && separator != ';' && separator != '\t') std::abort();
    if (decimal != '.' && decimal != ',') std::abort();
    if (format != DelimitedFormat::AnalysisFile) {
        if (dialect.separator != 0 && separator != dialect.separator) std::abort();
        if (dialect.decimal != 0 && decimal != dialect.decimal) std::abort();
    }
    std::size_t records = 0;
    while (reader.next()) {
        if (reader.fieldCount() > limits.maxFields) std::abort();
        std::size_t bytesInFields = 0;
        for (std::size_t i = 0; i < reader.fieldCount(); ++i) {
            bytesInFields += reader.field(i).size();
            (void)reader.fieldText(i);
            (void)readNumber(reader.field(i), decimal);
        }
        if (bytesInFields > limits.maxRecordBytes) std::abort();
        // Every record takes at least one byte of input.
        if (++records > bytes.size() + 1) std::abort();
    }
    return 0;
}
