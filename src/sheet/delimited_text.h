#pragma once
// Streaming reader of delimited text: CSV (RFC 4180 quoting), TSV and the
// analysis files' block text. Records are read one at a time through a
// buffer of bounded size, so a file of any length is read in flat memory.
//
// Delimited text says nothing of its separator and decimal character: a
// spreadsheet writes "," and decimal points in one country, ";" and decimal
// commas in another, tabs with either. The reader finds both from the first
// records (see DelimitedReader::open) whatever the file's name, or takes them
// as given.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qarv {

enum class DelimitedFormat {
    Csv,           // delimited text with quoting; a comma where the text does not decide
    Tsv,           // the same; a tab where the text does not decide
    AnalysisFile,  // a .dor file: one quoted block, cells split by tab, rows by CR or LF
};

// A separator and decimal character of delimited text; 0 where the reader is
// to find it.
struct DelimitedDialect {
    char separator = 0;  // ',', ';' or '\t'
    char decimal = 0;    // '.' or ','
};

// "fields separated by ';', decimal comma", as the log says what was found;
// what was given rather than found is marked "(as given)".
std::string describeDialect(char separator, char decimal, const DelimitedDialect& given = {});

// A separator as a user names it ("," ";" "tab" or a tab character) and a
// decimal character ("." or ","); false for anything else.
bool separatorNamed(std::string_view name, char& separator);
bool decimalNamed(std::string_view name, char& decimal);

// What a reader may be made to hold.
struct DelimitedLimits {
    std::size_t maxRecordBytes = 16u << 20;  // one record, quotes included
    std::size_t maxFields = 16384;           // fields of one record
};

class DelimitedReader {
  public:
    DelimitedReader() = default;
    ~DelimitedReader();
    DelimitedReader(const DelimitedReader&) = delete;
    DelimitedReader& operator=(const DelimitedReader&) = delete;

    // Opens a file; false with error() when it cannot be read, is written
    // in UTF-16 or UTF-32, or (delimited text) mixes separators or decimal
    // characters.
    //
    // The separator and the decimal character not given in dialect are
    // found from the first records (up to 20, within the first MiB): each
    // of ",", ";" and tab splits them, and the one that gives the most
    // fields that are numbers wins (then: the header as wide as the rows,
    // the most rows of one width); the decimal character is the one most of
    // those numbers are written with. A ";" file with decimal commas read
    // with "," splits every number at its comma into fields that are no
    // numbers, so the numbers decide where the header alone cannot. A header
    // of one title is one column. Refused: a header with one separator over
    // rows with another, a column with both decimal characters, and (while
    // reading) a row of one field that another separator splits into half
    // the header's fields or more.
    bool open(const std::filesystem::path& path, DelimitedFormat format,
              const DelimitedLimits& limits = {}, const DelimitedDialect& dialect = {});
    // Reads from bytes held by the caller (which must outlive the reader).
    bool openBytes(std::string_view bytes, DelimitedFormat format,
                   const DelimitedLimits& limits = {}, const DelimitedDialect& dialect = {});

    // Moves to the next record; false at the end of the input or on an
    // error (then error() says what and where).
    bool next();

    // The current record's fields, as raw bytes with the quoting removed;
    // valid until the next call of next().
    std::size_t fieldCount() const { return fields_.size(); }
    std::string_view field(std::size_t i) const {
        return i < fields_.size() ? fields_[i] : std::string_view{};
    }
    // A field as UTF-8: analysis files are Windows-1252; a CSV or TSV field
    // that is valid UTF-8 is kept, any other is read as Windows-1252.
    std::string fieldText(std::size_t i) const;

    // The line of the input where the current record starts (from 1).
    std::size_t line() const { return recordLine_; }
    const std::string& error() const { return error_; }
    // The field separator and decimal character in use (a tab and '.' for
    // an analysis file).
    char separator() const { return separator_; }
    char decimal() const { return decimal_; }

  private:
    bool start(DelimitedFormat format, const DelimitedLimits& limits,
               const DelimitedDialect& dialect);
    bool fill();  // reads more bytes behind end_; false at the end of the input
    bool fail(std::string message);
    bool scanRecord(std::size_t& length, bool& complete);
    bool scanBlockRecord(std::size_t& length, bool& complete);
    void splitRecord(std::size_t length);
    void splitBlockRecord(std::size_t length);
    bool detectDialect(const DelimitedDialect& given);
    bool checkMixedRecord(bool quoted);

    DelimitedFormat format_ = DelimitedFormat::Csv;
    DelimitedLimits limits_;
    std::FILE* file_ = nullptr;
    std::string_view bytes_;  // openBytes input not yet taken into buf_
    std::vector<char> buf_;
    std::size_t begin_ = 0;  // first byte not yet consumed
    std::size_t end_ = 0;    // one past the last byte read
    bool eof_ = false;
    bool blockEnded_ = false;  // an analysis file's closing quote was read
    char separator_ = ',';
    char decimal_ = '.';
    bool separatorFound_ = false;  // found from the text, not given
    std::size_t headerFields_ = 0;
    std::size_t line_ = 1;  // line at begin_
    std::size_t recordLine_ = 0;
    std::vector<std::string_view> fields_;
    std::string error_;
};

}  // namespace qarv
