// The streaming reader of CSV, TSV and analysis-file text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/delimited_text.h"

namespace qarv {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Tests DelimitedReader through readAll. readAll opens the bytes with openBytes, calls next()
// until it returns false, copies each record's fields through fieldCount and fieldText together
// with line(), and reads error() once it is done. A refused open or a stop partway through
// therefore still shows its message, along with whatever records came before it. The cases cover
// line ends, quoting, byte-order marks and the Windows-1252 fallback, records that cross the edges
// of a small buffer, record and field limits, detection of the separator and decimal character,
// refusal of files that mix them, user-given dialects, and the naming of 16- and 32-bit encodings.
struct Read {
    Records records;
    std::vector<std::size_t> lines;
    std::string error;
};

// Each call reads the bytes with a fresh reader, so a test can open once to check the dialect and
// then call readAll for the records.
Read readAll(std::string_view bytes, DelimitedFormat format, DelimitedLimits limits = {},
             DelimitedDialect dialect = {}) {
    Read out;
    DelimitedReader reader;
    if (reader.openBytes(bytes, format, limits, dialect)) {
        while (reader.next()) {
            std::vector<std::string> fields;
            for (std::size_t i = 0; i < reader.fieldCount(); ++i) {
                fields.push_back(reader.fieldText(i));
            }
            out.records.push_back(fields);
            out.lines.push_back(reader.line());
        }
    }
    // The error is read after the loop, so it covers both a refused open and a stop partway
    // through the input.
    out.error = reader.error();
    return out;
}

// One input with its expected records and the start line of each; lines has one entry per record.
struct Case {
    const char* name;
    std::string bytes;
    DelimitedFormat format;
    Records want;
    std::vector<std::size_t> lines;
};

TEST(DelimitedReader, ReadsRecordsAsWritten) {
    const auto csv = DelimitedFormat::Csv;
    const auto tsv = DelimitedFormat::Tsv;
    // In the analysis-file format as these cases write it, the content sits inside one pair of
    // double quotes, a doubled quote stands for a quote, fields are parted by tabs, and anything
    // after the closing quote is ignored.
    const auto dor = DelimitedFormat::AnalysisFile;
    const std::vector<Case> cases = {
        {"LF line ends", "a,b\n1,2\n", csv, {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"CR LF and no final line end", "a,b\r\n1,2", csv, {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"lone CR", "a\r1\r", csv, {{"a"}, {"1"}}, {1, 2}},
        {"BOM dropped", "\xEF\xBB\xBFSiO2,FeO\n", csv, {{"SiO2", "FeO"}}, {1}},
        {"quoted separator, quote and line breaks",
         "name,x\n\"a, \"\"b\"\"\r\nc\",1\nnext,2\n",
         csv,
         {{"name", "x"}, {"a, \"b\"\r\nc", "1"}, {"next", "2"}},
         {1, 2, 4}},
        {"empty fields and empty line",
         ",\n\n,,x\n",
         csv,
         {{"", ""}, {""}, {"", "", "x"}},
         {1, 2, 3}},
        {"quote inside an unquoted field is text", "a\"b,c\n", csv, {{"a\"b", "c"}}, {1}},
        {"text after a closing quote is kept", "\"ab\"c,d\n", csv, {{"abc", "d"}}, {1}},
        {"semicolons when the header has no comma",
         "a;b\n1,5;2\n",
         csv,
         {{"a", "b"}, {"1,5", "2"}},
         {1, 2}},
        {"analysis file rows ended by LF, CR LF and CR alike",
         "\"a\t1\nb\t2\r\nc\t3\rd\t4\"\r\n",
         dor,
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}},
         {1, 2, 3, 4}},
        {"tabs in TSV", "a\tb\n\"x\ty\"\t2\n", tsv, {{"a", "b"}, {"x\ty", "2"}}, {1, 2}},
        {"Windows-1252 where not UTF-8",
         "n\xE9,caf\xC3\xA9\n",
         csv,
         {{"n\xC3\xA9", "caf\xC3\xA9"}},
         {1}},
        {"analysis file",
         "\"a\t1\r\n\"\"q\"\"\t2\r\t\"\r\nignored",
         dor,
         {{"a", "1"}, {"\"q\"", "2"}, {"", ""}},
         {1, 2, 3}},
        {"analysis file bytes are Windows-1252",
         "\"Tr\xFCstedtite\"",
         dor,
         {{"Tr\xC3\xBCstedtite"}},
         {1}},
        {"empty input", "", csv, {}, {}},
        {"a record without quotes longer than a quick search, then CR LF",
         std::string(3000, 'x') + ",1\r\nb,2\r\n",
         csv,
         {{std::string(3000, 'x'), "1"}, {"b", "2"}},
         {1, 2}},
        {"records without quotes ended by lone CRs, then a quoted CR",
         "a,b\rc,d\r\"e\rf\",g\rh,i",
         csv,
         {{"a", "b"}, {"c", "d"}, {"e\rf", "g"}, {"h", "i"}},
         {1, 2, 3, 5}},
    };
    // Each case reads with the default limits and dialect, so the separator in every csv case is
    // found from the text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read got = readAll(c.bytes, c.format);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.records, c.want);
        EXPECT_EQ(got.lines, c.lines);
    }
}

TEST(DelimitedReader, RecordsLongerThanTheBufferCrossItsEdgesIntact) {
    // A small record limit makes the buffer small, so records, quotes and
    // line ends fall across its edges.
    std::string bytes;
    Records want;
    for (int i = 0; i < 300; ++i) {
        // Names grow by 0 to 39 extra characters. Under the 100-byte limit, records therefore
        // start and end at shifting offsets against the buffer edges.
        const std::string name = "s" + std::to_string(i) + std::string(i % 40, 'x');
        // Each record is a quoted field holding a comma, a doubled quote and a line feed, followed
        // by a number. Records end alternately with LF and CR LF, and the quoted line feed makes
        // each one span two lines.
        bytes += "\"" + name + ",\"\"\n\"," + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
        want.push_back({name + ",\"\n", std::to_string(i)});
    }
    DelimitedLimits limits;
    limits.maxRecordBytes = 100;
    const Read got = readAll(bytes, DelimitedFormat::Csv, limits);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.records, want);
    ASSERT_EQ(got.lines.size(), 300u);
    EXPECT_EQ(got.lines.back(), 599u);  // two lines per record

    // Records without quotes, found a block at a time, across the edges too.
    std::string plain;
    Records plainWant;
    const char* const ends[] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 300; ++i) {
        // Here names grow by up to 69 extra characters, and the line ends cycle through LF, CR LF
        // and a lone CR.
        const std::string name = "p" + std::to_string(i) + std::string(i % 70, 'y');
        plain += name + "," + std::to_string(i) + ends[i % 3];
        plainWant.push_back({name, std::to_string(i)});
    }
    const Read plainGot = readAll(plain, DelimitedFormat::Csv, limits);
    EXPECT_EQ(plainGot.error, "");
    EXPECT_EQ(plainGot.records, plainWant);
}

TEST(DelimitedReader, BadInputIsAnErrorWithItsLine) {
    // The expected error is a fragment matched with find, so these cases do not pin down the whole
    // wording.
    struct Bad {
        const char* name;
        std::string bytes;
        DelimitedFormat format;
        std::string error;
    };
    const std::vector<Bad> cases = {
        {"unclosed quote", "a\nb\n\"c,d\n", DelimitedFormat::Csv, "line 3: a quoted field"},
        {"UTF-16",
         std::string("\xFF\xFE"
                     "a\0,\0",
                     6),
         DelimitedFormat::Csv, "UTF-16 (little-endian)"},
        {"no opening quote", "a\tb", DelimitedFormat::AnalysisFile, "does not start with"},
        {"no closing quote", "\"a\tb\r", DelimitedFormat::AnalysisFile, "closing double quote"},
        {"empty analysis file", "", DelimitedFormat::AnalysisFile, "empty"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        const Read got = readAll(c.bytes, c.format);
        EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
    }

    DelimitedLimits limits;
    limits.maxRecordBytes = 64;
    // With a field limit of 3, a record of four fields is refused.
    limits.maxFields = 3;
    EXPECT_NE(readAll("a,b,c,d\n", DelimitedFormat::Csv, limits).error.find("more than 3 fields"),
              std::string::npos);
    const Read tooLong =
        readAll("ok\n" + std::string(200, 'x') + "\n", DelimitedFormat::Csv, limits);
    EXPECT_EQ(tooLong.records, (Records{{"ok"}}));
    EXPECT_NE(tooLong.error.find("line 2: a record longer than"), std::string::npos)
        << tooLong.error;
}

// The separator and the decimal character are found from the text, whatever
// the format says; the numbers decide where the header alone cannot.
struct DialectCase {
    // separator and decimal are what separator() and decimal() must report straight after
    // openBytes, before any record is read.
    const char* name;
    std::string bytes;
    DelimitedFormat format;
    char separator;
    char decimal;
    Records want;
};

TEST(DelimitedReader, FindsTheSeparatorAndDecimalCharacter) {
    const auto csv = DelimitedFormat::Csv;
    const auto tsv = DelimitedFormat::Tsv;
    // Where the header alone cannot decide, the numbers do. In the case of a text column of points
    // among decimal commas, the Spot values 1.2 and 2.1 sit beside 55,12 and 0,3, and the result
    // is still a decimal comma. With whole numbers only, nothing shows a decimal character and a
    // point is reported.
    const std::vector<DialectCase> cases = {
        {"comma, points",
         "Sample,SiO2,Al2O3\na,55.12,0.3\n",
         csv,
         ',',
         '.',
         {{"Sample", "SiO2", "Al2O3"}, {"a", "55.12", "0.3"}}},
        {"semicolon, decimal commas",
         "Sample;SiO2;Al2O3\r\na;55,12;0,3\r\nb;1,5;2\r\n",
         csv,
         ';',
         ',',
         {{"Sample", "SiO2", "Al2O3"}, {"a", "55,12", "0,3"}, {"b", "1,5", "2"}}},
        {"semicolon, decimal points",
         "Sample;SiO2\na;55.12\n",
         csv,
         ';',
         '.',
         {{"Sample", "SiO2"}, {"a", "55.12"}}},
        {"tabs with decimal commas in a .csv",
         "Sample\tSiO2\tAl2O3\na, rim\t55,12\t0,3\n",
         csv,
         '\t',
         ',',
         {{"Sample", "SiO2", "Al2O3"}, {"a, rim", "55,12", "0,3"}}},
        {"tabs with points, TSV",
         "Sample\tSiO2\na\t55.12\n",
         tsv,
         '\t',
         '.',
         {{"Sample", "SiO2"}, {"a", "55.12"}}},
        {"commas in a .tsv",
         "Sample,SiO2,Al2O3\na,55.12,0.3\n",
         tsv,
         ',',
         '.',
         {{"Sample", "SiO2", "Al2O3"}, {"a", "55.12", "0.3"}}},
        {"quoted names holding the other separator",
         "\"Sample;name\",SiO2\n\"a;b\",1.5\n\"c;d\",2.5\n",
         csv,
         ',',
         '.',
         {{"Sample;name", "SiO2"}, {"a;b", "1.5"}, {"c;d", "2.5"}}},
        {"quoted names and numbers holding commas, semicolons between",
         "\"Sample, grain\";\"SiO2\"\n\"a, core\";\"55,12\"\n",
         csv,
         ';',
         ',',
         {{"Sample, grain", "SiO2"}, {"a, core", "55,12"}}},
        {"whole numbers only: the header decides",
         "Sample;SiO2;Al2O3\na;55;1\n",
         csv,
         ';',
         '.',
         {{"Sample", "SiO2", "Al2O3"}, {"a", "55", "1"}}},
        {"header alone", "Sample;SiO2;Al2O3\n", csv, ';', '.', {{"Sample", "SiO2", "Al2O3"}}},
        {"one column", "SiO2\n55,5\n", tsv, '\t', ',', {{"SiO2"}, {"55,5"}}},
        {"a text column of points among decimal commas",
         "Sample;Spot;SiO2;TiO2\na;1.2;55,12;0,3\nb;2.1;54,1;0\n",
         csv,
         ';',
         ',',
         {{"Sample", "Spot", "SiO2", "TiO2"},
          {"a", "1.2", "55,12", "0,3"},
          {"b", "2.1", "54,1", "0"}}},
        {"quoted spot lists among decimal points",
         "Sample,Spots,SiO2\na,\"3,4\",55.12\nb,\"5,6\",54.1\n",
         csv,
         ',',
         '.',
         {{"Sample", "Spots", "SiO2"}, {"a", "3,4", "55.12"}, {"b", "5,6", "54.1"}}},
        {"comment lines of one field are kept",
         "Sample;SiO2;Al2O3;Cr2O3;FeO\na;1,5;2;3;4\nsource: a, b\n\"note: a, b, c, d, e\"\n",
         csv,
         ';',
         ',',
         {{"Sample", "SiO2", "Al2O3", "Cr2O3", "FeO"},
          {"a", "1,5", "2", "3", "4"},
          {"source: a, b"},
          {"note: a, b, c, d, e"}}},
    };
    for (const DialectCase& c : cases) {
        SCOPED_TRACE(c.name);
        DelimitedReader reader;
        // ASSERT ends the whole test on a refused open, since the checks that follow would have
        // nothing to read.
        ASSERT_TRUE(reader.openBytes(c.bytes, c.format)) << reader.error();
        EXPECT_EQ(reader.separator(), c.separator);
        EXPECT_EQ(reader.decimal(), c.decimal);
        // The records come from a second reader, so opening the same bytes again must find the
        // same dialect.
        const Read got = readAll(c.bytes, c.format);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.records, c.want);
    }
    // A tab is named as "tabs", other separators appear quoted, and the decimal character is named
    // in words.
    EXPECT_EQ(describeDialect(';', ','), "fields separated by ';', decimal comma");
    EXPECT_EQ(describeDialect('\t', '.'), "fields separated by tabs, decimal point");
}

TEST(DelimitedReader, TheDialectIsFoundFromRecordsBeyondTheFirstBufferEdge) {
    // A small record limit makes the first buffer small: the records it
    // cuts off are not looked at, and the reading goes on as found.
    std::string bytes = "Sample;SiO2;Al2O3\n";
    // Fifty rows with decimal commas follow a header parted by semicolons, making 51 records
    // including the header.
    for (int i = 0; i < 50; ++i) bytes += "s" + std::to_string(i) + ";55,12;0,3\n";
    DelimitedLimits limits;
    limits.maxRecordBytes = 100;
    DelimitedReader reader;
    ASSERT_TRUE(reader.openBytes(bytes, DelimitedFormat::Csv, limits)) << reader.error();
    EXPECT_EQ(reader.separator(), ';');
    EXPECT_EQ(reader.decimal(), ',');
    // The whole body is read with the dialect found from the first buffer, as the count of 51
    // shows.
    EXPECT_EQ(readAll(bytes, DelimitedFormat::Csv, limits).records.size(), 51u);
}

// A file that mixes separators or decimal characters would be read as
// garbage: one long name per row, or numbers cut at the comma. It is refused
// with the line that shows it, unless the separator and decimal character
// are given.
TEST(DelimitedReader, MixedSeparatorsAndDecimalsAreRefusedWithTheirLine) {
    struct Mixed {
        const char* name;
        std::string bytes;
        std::string error;
        std::size_t recordsBefore;  // read before the error
    };
    std::string late = "Sample;SiO2;Al2O3;FeO\n";
    for (int i = 0; i < 30; ++i) late += "a;1,5;2,5;3\n";
    late += "b,1.5,2.5,3\n";
    // recordsBefore shows when each fault is found. A header and first row that disagree, or mixed
    // decimal characters near the top, are refused before any record is handed out. A later
    // disagreeing row is refused only when the reader reaches it.
    const std::vector<Mixed> cases = {
        {"header with commas, rows with semicolons", "Sample,SiO2,TiO2\na;55,12;0,3\nb;54,1;0,2\n",
         "line 1 (the header) has its fields separated by ',' but line 2 by ';'", 0},
        {"header with semicolons, rows with commas", "Sample;SiO2;TiO2\na,55.12,0.3\n",
         "line 1 (the header) has its fields separated by ';' but line 2 by ','", 0},
        {"rows without numbers split by another separator", "Sample,SiO2,TiO2\nx;y;z\n",
         "line 2 has its fields separated by ';' where the header has them separated by ','", 1},
        {"a row far down with another separator", late,
         "line 32 has its fields separated by ',' where the header has them separated by ';'", 31},
        {"decimal points and commas", "Sample;SiO2;TiO2\na;55,12;0,3\nb;54.1;0,2\n",
         "line 2 has \"55,12\" with a decimal comma but line 3 has \"54.1\" with a decimal point",
         0},
    };
    for (const Mixed& c : cases) {
        SCOPED_TRACE(c.name);
        const Read got = readAll(c.bytes, DelimitedFormat::Csv);
        EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
        EXPECT_EQ(got.records.size(), c.recordsBefore);
    }
}

TEST(DelimitedReader, AGivenSeparatorOrDecimalCharacterOverridesTheText) {
    // A nonzero character in dialect fixes that setting; a zero leaves it to be found from the
    // text.
    struct Given {
        const char* name;
        std::string bytes;
        DelimitedDialect dialect;
        char separator;
        char decimal;
        Records want;
    };
    // With ',' given, "a;b" stays one field and "1,5;2" splits at the comma. The decimal
    // character, found from what is left, is a point.
    const std::vector<Given> cases = {
        {"separator given, decimal found",
         "a;b\n1,5;2\n",
         {',', 0},
         ',',
         '.',
         {{"a;b"}, {"1", "5;2"}}},
        {"decimal given where the numbers mix them",
         "a;b\n1,5;2.5\n",
         {0, ','},
         ';',
         ',',
         {{"a", "b"}, {"1,5", "2.5"}}},
        {"both given for a file that mixes separators",
         "a,b\n1;2\n",
         {';', '.'},
         ';',
         '.',
         {{"a,b"}, {"1", "2"}}},
        {"tab given", "a,b\tc\n1,5\t2\n", {'\t', 0}, '\t', ',', {{"a,b", "c"}, {"1,5", "2"}}},
    };
    for (const Given& c : cases) {
        SCOPED_TRACE(c.name);
        DelimitedReader reader;
        ASSERT_TRUE(reader.openBytes(c.bytes, DelimitedFormat::Csv, {}, c.dialect))
            << reader.error();
        EXPECT_EQ(reader.separator(), c.separator);
        EXPECT_EQ(reader.decimal(), c.decimal);
        const Read got = readAll(c.bytes, DelimitedFormat::Csv, {}, c.dialect);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.records, c.want);
    }

    // The names a user gives them.
    char separator = 0, decimal = 0;
    // The word "tab" and a literal tab both name the tab character.
    for (const auto& [name, want] : std::vector<std::pair<std::string, char>>{
             {",", ','}, {";", ';'}, {"tab", '\t'}, {"\t", '\t'}}) {
        EXPECT_TRUE(separatorNamed(name, separator)) << name;
        EXPECT_EQ(separator, want) << name;
    }
    // A bar and an empty name are both rejected as separator names.
    EXPECT_FALSE(separatorNamed("|", separator));
    EXPECT_FALSE(separatorNamed("", separator));
    EXPECT_TRUE(decimalNamed(",", decimal));
    EXPECT_EQ(decimal, ',');
    // A semicolon is rejected as a decimal character.
    EXPECT_FALSE(decimalNamed(";", decimal));
}

// Text in 16- or 32-bit characters is named as what it is, with or without
// a byte-order mark, in delimited text and analysis files alike.
TEST(DelimitedReader, WideEncodingsAreNamed) {
    // Writes each code point as width bytes, most significant byte first when big is true; U+0061
    // at width 2 big-endian becomes 00 61.
    const auto wide = [](std::u32string_view text, int width, bool big) {
        std::string out;
        for (char32_t c : text) {
            for (int b = 0; b < width; ++b) {
                const int shift = 8 * (big ? width - 1 - b : b);
                out.push_back(static_cast<char>((c >> shift) & 0xFF));
            }
        }
        return out;
    };
    struct WideCase {
        const char* name;
        std::string bytes;
        std::string encoding;
    };
    // The content is ASCII only, so the reader has to recognise the encoding itself rather than
    // any unusual character.
    const std::u32string_view text = U"Sample,SiO2\na,1.5\n";
    const std::u32string_view dor = U"\"a\t1.5\r\"\r\n";
    // Writing U+FEFF at the same width and byte order gives the byte-order mark. The cases without
    // one must be recognised from the bytes alone, including big-endian UTF-16 text that holds a
    // non-ASCII letter.
    const std::vector<WideCase> cases = {
        {"UTF-32 LE", wide(U"\uFEFF", 4, false) + wide(text, 4, false), "UTF-32 (little-endian)"},
        {"UTF-32 BE", wide(U"\uFEFF", 4, true) + wide(text, 4, true), "UTF-32 (big-endian)"},
        {"UTF-32 LE without BOM", wide(text, 4, false),
         "UTF-32 (little-endian, without a byte-order mark)"},
        {"UTF-32 BE without BOM", wide(text, 4, true),
         "UTF-32 (big-endian, without a byte-order mark)"},
        {"UTF-16 BE", wide(U"\uFEFF", 2, true) + wide(text, 2, true), "UTF-16 (big-endian)"},
        {"UTF-16 LE without BOM", wide(text, 2, false),
         "UTF-16 (little-endian, without a byte-order mark)"},
        {"UTF-16 BE without BOM, a non-ASCII name", wide(U"Probe,SiO2\nMüller,1.5\n", 2, true),
         "UTF-16 (big-endian, without a byte-order mark)"},
        {"UTF-16 LE analysis file without BOM", wide(dor, 2, false),
         "UTF-16 (little-endian, without a byte-order mark)"},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each input is read both as CSV and as an analysis file, and both must give exactly the
        // same message. The encoding is therefore judged before either format's own checks.
        for (const auto format : {DelimitedFormat::Csv, DelimitedFormat::AnalysisFile}) {
            const Read got = readAll(c.bytes, format);
            EXPECT_EQ(got.error, "the file is " + c.encoding +
                                     " text, which is not read: save it as UTF-8 (or "
                                     "Windows-1252)");
        }
    }
    // Text with a few bytes beyond ASCII is no wide text.
    EXPECT_EQ(readAll("Sample,SiO2\n\xC3\xA9,1\n", DelimitedFormat::Csv).error, "");
}

}  // namespace
}  // namespace qarv
