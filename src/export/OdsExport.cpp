/*
 * Writes a result set as an OpenDocument spreadsheet. Rows become table XML in a memory buffer,
 * which is flushed to a temporary body file whenever it reaches FlushBytes, and the widest text of
 * each column is tracked along the way. When the rows end, the column-width styles, which must
 * come before the rows, are built into a prefix. JoinedSource then streams that prefix, the body
 * file and a closing suffix into libzip as content.xml. Archive wraps one libzip archive at the
 * pending temporary path and throws ExportError on any failure, and the pending file is committed
 * after the archive closes.
 */
#include "OdsExport.h"

#include "ExportValues.h"
#include "RowSource.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryFile>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

using ExportValues::SheetCell;

// Buffered row XML goes to the body file once it reaches this size; the buffer is reserved a
// little above it, so the last row before a flush seldom makes it grow.
constexpr qsizetype FlushBytes = 256 * 1024;
// Widths past this many characters are capped, so no column gets wider than 0.25 × (80 + 2) =
// 20.50 cm.
constexpr int MaxWidthChars = 80;

// Written as the archive's first entry, uncompressed, and named again as the root media type in
// Manifest.
const char MimeType[] = "application/vnd.oasis.opendocument.spreadsheet";

// libzip is opened at the first .ods export, not at every start of the programs.
struct Zip
{
    // Each field has the type of the libzip function of the same name, so calls through it are
    // checked against the header's signatures; libzip() fills all of them.
    decltype(&::zip_error_init) zip_error_init;
    decltype(&::zip_error_fini) zip_error_fini;
    decltype(&::zip_error_set) zip_error_set;
    decltype(&::zip_stat_init) zip_stat_init;
    decltype(&::zip_error_to_data) zip_error_to_data;
    decltype(&::zip_source_make_command_bitmap) zip_source_make_command_bitmap;
    decltype(&::zip_open) zip_open;
    decltype(&::zip_error_init_with_code) zip_error_init_with_code;
    decltype(&::zip_error_strerror) zip_error_strerror;
    decltype(&::zip_discard) zip_discard;
    decltype(&::zip_source_buffer) zip_source_buffer;
    decltype(&::zip_source_function) zip_source_function;
    decltype(&::zip_close) zip_close;
    decltype(&::zip_file_add) zip_file_add;
    decltype(&::zip_source_free) zip_source_free;
    decltype(&::zip_set_file_compression) zip_set_file_compression;
    decltype(&::zip_strerror) zip_strerror;
};

// Throws ExportError naming the library when it cannot be opened; tried again on the next call.
const Zip& libzip()
{
    // A static local whose initializer throws stays uninitialized, so the lambda runs again on the
    // next call; once it returns, every slot is non-null.
    static const Zip functions = [] {
        QLibrary library(QStringLiteral(TARNWICK_LIBZIP_SONAME));
        const auto failed = [&library] {
            return ExportError(
                QStringLiteral("No .ods file can be written: the library %1 cannot be loaded (%2).")
                    .arg(QStringLiteral(TARNWICK_LIBZIP_SONAME), library.errorString()));
        };
        if (!library.load())
            throw failed();
        Zip f{};
        // Casts the untyped symbol to the slot's own pointer type; one missing symbol fails the
        // whole load, so a half-filled table is never kept.
        const auto resolve = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(name));
            if (!slot)
                throw failed();
        };
#define TARNWICK_RESOLVE(name) resolve(f.name, #name)
        TARNWICK_RESOLVE(zip_error_init);
        TARNWICK_RESOLVE(zip_error_fini);
        TARNWICK_RESOLVE(zip_error_set);
        TARNWICK_RESOLVE(zip_stat_init);
        TARNWICK_RESOLVE(zip_error_to_data);
        TARNWICK_RESOLVE(zip_source_make_command_bitmap);
        TARNWICK_RESOLVE(zip_open);
        TARNWICK_RESOLVE(zip_error_init_with_code);
        TARNWICK_RESOLVE(zip_error_strerror);
        TARNWICK_RESOLVE(zip_discard);
        TARNWICK_RESOLVE(zip_source_buffer);
        TARNWICK_RESOLVE(zip_source_function);
        TARNWICK_RESOLVE(zip_close);
        TARNWICK_RESOLVE(zip_file_add);
        TARNWICK_RESOLVE(zip_source_free);
        TARNWICK_RESOLVE(zip_set_file_compression);
        TARNWICK_RESOLVE(zip_strerror);
#undef TARNWICK_RESOLVE
        return f; // the library stays loaded: QLibrary unloads only when told
    }();
    return functions;
}

// Lists the two XML parts besides the mimetype; the root entry repeats the media type of MimeType.
const char Manifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

// An empty styles document: cells carry no styles of their own, only the column widths in
// content.xml.
const char Styles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "office:version=\"1.2\"/>\n";

// Opens content.xml up to its root element; exportOds appends the automatic styles, the body and
// the first sheet after it.
const char ContentStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">\n";

// Closes the last sheet and the elements the prefix opened; each earlier sheet is closed inside
// the body by the row loop.
const char ContentEnd[] =
    "</table:table>\n</office:spreadsheet>\n</office:body>\n</office:document-content>\n";

// The characters XML 1.0 allows in a document; appendEscaped drops every other one, such as
// control characters below 0x20 other than tab, LF and CR, since no escape can carry them.
bool xmlChar(char32_t u)
{
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
}

// Encodes one code point as UTF-8 in one to four bytes: é (U+00E9) gives 0xC0|3 = 0xC3, then
// 0x80|0x29 = 0xA9.
void appendUtf8(QByteArray& out, char32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

void appendEscaped(QByteArray& out, char32_t u)
{
    switch (u) {
    case '&':
        out += "&amp;";
        break;
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '"':
        out += "&quot;";
        break;
    default:
        if (xmlChar(u))
            appendUtf8(out, u);
    }
}

// The code points of a text; a lone surrogate becomes U+FFFD.
std::vector<char32_t> codePoints(const QString& text)
{
    std::vector<char32_t> points;
    // Reserves one slot per UTF-16 unit, an upper bound, since a surrogate pair becomes one point.
    points.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A high surrogate followed by a low one is one code point and both units are consumed;
        // any other surrogate is unpaired.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(ch, text.at(i + 1)));
            ++i;
        } else if (ch.isSurrogate()) {
            points.push_back(0xFFFD);
        } else {
            points.push_back(ch.unicode());
        }
    }
    return points;
}

// Writes one text:p for the points in [begin, end): tabs become text:tab, other characters are
// escaped, and blanks follow the rule below, e.g. "a  b" gives a<text:s text:c="2"/>b and " x"
// gives <text:s text:c="1"/>x.
void appendParagraph(QByteArray& out, const char32_t* begin, const char32_t* end)
{
    out += "<text:p>";
    for (const char32_t* p = begin; p < end;) {
        if (*p == '\t') {
            out += "<text:tab/>";
            ++p;
            continue;
        }
        if (*p != ' ') {
            appendEscaped(out, *p++);
            continue;
        }
        const char32_t* run = p;
        while (p < end && *p == ' ')
            ++p;
        const qsizetype count = p - run;
        // A blank is kept as it is only alone between other characters; readers fold the rest.
        if (run == begin || p == end || count > 1) {
            out += "<text:s text:c=\"";
            out += QByteArray::number(count);
            out += "\"/>";
        } else {
            out += ' ';
        }
    }
    out += "</text:p>";
}

// Streams prefix + file + suffix to libzip as one entry, so the rows never sit in memory.
class JoinedSource
{
public:
    // The body file is only named here; it is opened on ZIP_SOURCE_OPEN, so it must be complete
    // and flushed before libzip reads the source.
    JoinedSource(QByteArray prefix, const QString& bodyFile, QByteArray suffix)
        : FPrefix(std::move(prefix)), FBody(bodyFile), FSuffix(std::move(suffix))
    {
        libzip().zip_error_init(&FError);
    }
    ~JoinedSource() { libzip().zip_error_fini(&FError); }

    // The C entry point libzip calls with the pointer passed to zip_source_function; the object
    // must outlive zip_close, which is when libzip reads it.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<JoinedSource*>(state)->run(data, length, command);
    }

private:
    zip_int64_t run(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            if (!FBody.open(QIODevice::ReadOnly)) {
                libzip().zip_error_set(&FError, ZIP_ER_OPEN, 0);
                return -1;
            }
            // Rewinds to the start of the prefix, so each open reads the whole entry again.
            FAt = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return read(static_cast<char*>(data), qint64(length));
        case ZIP_SOURCE_CLOSE:
            FBody.close();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            libzip().zip_stat_init(stat);
            // The size is the body file's size on disk at stat time, so bytes not yet flushed
            // would make it disagree with what read delivers.
            stat->size = zip_uint64_t(FPrefix.size() + QFileInfo(FBody.fileName()).size() + FSuffix.size());
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            // Hands libzip the error recorded by the failed open or read.
            return libzip().zip_error_to_data(&FError, data, length);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // The -1 ends the list of supported commands.
            return libzip().zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                           ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                           -1);
        default:
            libzip().zip_error_set(&FError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Fills data from the three parts in order, with FAt as the position in the whole entry. With
    // a 100-byte prefix, a 1000-byte body and an 80-byte suffix, a 4096-byte request copies 100,
    // reads the body in one or more steps, copies 80, stops at n = 0 and returns 1180; the next
    // call returns 0, the end of the entry.
    zip_int64_t read(char* data, qint64 length)
    {
        qint64 done = 0;
        const qint64 bodySize = FBody.size();
        while (done < length) {
            if (FAt < FPrefix.size()) {
                const qint64 n = std::min(length - done, qint64(FPrefix.size()) - FAt);
                std::copy_n(FPrefix.constData() + FAt, n, data + done);
                done += n;
                FAt += n;
            } else if (FAt < FPrefix.size() + bodySize) {
                const qint64 n =
                    FBody.read(data + done, std::min(length - done, FPrefix.size() + bodySize - FAt));
                // A body that ends before the size taken at the start of read counts as a read
                // error, not an early end.
                if (n <= 0) {
                    libzip().zip_error_set(&FError, ZIP_ER_READ, 0);
                    return -1;
                }
                done += n;
                FAt += n;
            } else {
                const qint64 at = FAt - FPrefix.size() - bodySize;
                const qint64 n = std::min(length - done, qint64(FSuffix.size()) - at);
                if (n <= 0)
                    break;
                std::copy_n(FSuffix.constData() + at, n, data + done);
                done += n;
                FAt += n;
            }
        }
        return done;
    }

    QByteArray FPrefix;
    QFile FBody;
    QByteArray FSuffix;
    // Position in prefix + body + suffix; only open resets it.
    qint64 FAt = 0;
    zip_error_t FError;
};

class Archive
{
public:
    // Creates or truncates the archive at file; target is the path named in error messages. On
    // failure, libzip's error code is turned into its text before throwing.
    Archive(const QString& file, const QString& target) : FTarget(target)
    {
        int error = 0;
        FZip = libzip().zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!FZip) {
            zip_error_t e;
            libzip().zip_error_init_with_code(&e, error);
            const QString reason = QString::fromUtf8(libzip().zip_error_strerror(&e));
            libzip().zip_error_fini(&e);
            throw ExportError(PendingFile::cannotWrite(target, reason));
        }
    }
    // An archive that was never closed, or whose close failed, is discarded here.
    ~Archive()
    {
        if (FZip)
            libzip().zip_discard(FZip);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // The last argument 0 tells libzip not to free data, so data must stay valid until close; the
    // callers pass static arrays.
    void addBuffer(const char* name, const char* data, size_t size, bool stored)
    {
        zip_source_t* source = libzip().zip_source_buffer(FZip, data, size, 0);
        add(name, source, stored);
    }
    void addJoined(const char* name, JoinedSource& joined)
    {
        add(name, libzip().zip_source_function(FZip, &JoinedSource::callback, &joined), false);
    }
    // Entries are compressed and written here, so read errors from a JoinedSource surface here
    // too; FZip is cleared only when close succeeds.
    void close()
    {
        if (libzip().zip_close(FZip) != 0)
            fail();
        FZip = nullptr;
    }

private:
    void add(const char* name, zip_source_t* source, bool stored)
    {
        if (!source)
            fail();
        // On success the archive owns source; on failure it is still the caller's and is freed
        // here.
        const zip_int64_t index = libzip().zip_file_add(FZip, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            libzip().zip_source_free(source);
            fail();
        }
        // The type tag must be readable without unpacking; the rest is packed quickly.
        if (stored)
            libzip().zip_set_file_compression(FZip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        else
            libzip().zip_set_file_compression(FZip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    [[noreturn]] void fail()
    {
        // Takes the text of the archive's last error, so it runs while FZip is still open.
        throw ExportError(PendingFile::cannotWrite(FTarget, QString::fromUtf8(libzip().zip_strerror(FZip))));
    }

    zip_t* FZip = nullptr;
    QString FTarget;
};

// True when the text goes into a paragraph as it is: printable ASCII that XML need not escape,
// with no blank at either end or beside another.
bool plainParagraph(QStringView text)
{
    // Starting from a blank makes a leading blank fail, and the final check rejects a trailing
    // one; empty text also returns false, so it goes through odsParagraphs and gives an empty
    // text:p.
    char16_t previous = u' ';
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u > 0x7E || u == u'&' || u == u'<' || u == u'>' || u == u'"' ||
            (u == u' ' && previous == u' '))
            return false;
        previous = u;
    }
    return previous != u' ';
}

void appendTextCell(QByteArray& out, const QString& text)
{
    out += "<table:table-cell office:value-type=\"string\">";
    if (plainParagraph(text)) {
        out += "<text:p>";
        const ushort* p = text.utf16();
        const qsizetype start = out.size();
        out.resize(start + text.size());
        // Each UTF-16 unit is narrowed to one char, which is exact because plainParagraph allowed
        // only 0x20 to 0x7E.
        std::copy_n(p, text.size(), out.data() + start); // ASCII: one byte each
        out += "</text:p>";
    } else {
        out += odsParagraphs(text);
    }
    out += "</table:table-cell>";
}

// A text cell of ASCII that is plain already (a date's or a time's text).
void appendAsciiTextCell(QByteArray& out, const char* begin, const char* end)
{
    // No escaping is done: the text comes from writeAsciiText as digits, '-', ':', '.', blank or
    // TRUE/FALSE.
    out += "<table:table-cell office:value-type=\"string\"><text:p>";
    out.append(begin, end - begin);
    out += "</text:p></table:table-cell>";
}

// The opening of sheet "Planilha<number>" with its columns, whose widths are styles co1, co2, ...
QByteArray sheetStart(int number, int columns)
{
    // Sheets are numbered from 1; column c takes style co(c+1), matching the styles exportOds
    // writes into the prefix.
    QByteArray out = "<table:table table:name=\"Planilha" + QByteArray::number(number) + "\">\n";
    for (int c = 0; c < columns; ++c)
        out += "<table:table-column table:style-name=\"co" + QByteArray::number(c + 1) + "\"/>\n";
    return out;
}

} // namespace

QByteArray odsParagraphs(const QString& text)
{
    // Working on code points keeps a surrogate pair whole and lets appendParagraph see each
    // character once.
    const std::vector<char32_t> points = codePoints(text);
    QByteArray out;
    const char32_t* begin = points.data();
    const char32_t* end = begin + points.size();
    const char32_t* start = begin;
    for (const char32_t* p = begin; p < end; ++p) {
        // CR, LF and CR LF each end one paragraph: "a\r\nb" gives two paragraphs, and "a\n\nb"
        // gives three, the middle one empty.
        if (*p == '\r' || *p == '\n') {
            appendParagraph(out, start, p);
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            start = p + 1;
        }
    }
    // The last paragraph is always written, so empty text gives one empty text:p.
    appendParagraph(out, start, end);
    return out;
}

ExportResult exportOds(RowSource& source, const QString& path, const ExportProgress& progress,
                       const OdsOptions& options)
{
    libzip(); // opened before any file is made
    PendingFile pending(path);
    // The rows go to a temporary file in the pending file's directory; JoinedSource later reads it
    // back by name.
    QTemporaryFile body(QFileInfo(pending.tempPath()).absolutePath() + QStringLiteral("/.sheet-XXXXXX"));
    if (!body.open())
        throw ExportError(PendingFile::cannotWrite(path, body.errorString()));

    const QStringList labels = source.labels();
    const int columns = int(source.columns().size());
    std::vector<int> widths(size_t(columns), 0);
    QByteArray buffer;
    buffer.reserve(FlushBytes + 4096);
    // Writes the buffered rows to the body; a short write throws with the body's error.
    auto flush = [&] {
        if (body.write(buffer) != buffer.size())
            throw ExportError(PendingFile::cannotWrite(path, body.errorString()));
        buffer.resize(0); // keeps its room for the next rows
    };

    // The header row is built once: it opens the first sheet and is repeated at the top of each
    // later one, and its labels give the starting widths.
    QByteArray header("<table:table-row>");
    for (int c = 0; c < columns; ++c) {
        appendTextCell(header, labels.at(c));
        widths[size_t(c)] = ExportValues::widestLine(labels.at(c));
    }
    header += "</table:table-row>\n";
    buffer += header;

    qint64 row = 1; // in the current sheet, the header being row 0
    int sheets = 1;
    qint64 rows = 0;
    while (source.next()) {
        // row counts the current sheet's rows, header included, so each sheet holds rowsPerSheet
        // rows in all: with 3, row goes 1→2→3 over two data rows, and the third data row starts
        // sheet 2.
        if (row >= options.rowsPerSheet) {
            buffer += "</table:table>\n";
            buffer += sheetStart(++sheets, columns);
            buffer += header;
            row = 1;
        }
        ++row;
        buffer += "<table:table-row>";
        for (int c = 0; c < columns; ++c) {
            const fb::Value value = source.value(c);
            int width = 0;
            // Dates and times go as their text, which is plain ASCII: no string is made for it.
            if (!value.isNull() && !fb::isNumberKind(value.kind()) && !value.isText()) {
                char text[ExportValues::AsciiTextRoom];
                // writeAsciiText returns nullptr for kinds it does not write, such as times with a
                // time zone, which then go through odsCell.
                if (const char* end = ExportValues::writeAsciiText(value, text)) {
                    appendAsciiTextCell(buffer, text, end);
                    // The width is the text's length: 10 for yyyy-MM-dd, and 24 for a timestamp
                    // with its date, a blank and HH:mm:ss.ffff.
                    widths[size_t(c)] = std::max(widths[size_t(c)], int(end - text));
                    continue;
                }
            }
            const SheetCell cell = ExportValues::odsCell(value);
            switch (cell.type) {
            case SheetCell::Type::Number: {
                char number[64];
                // The shortest text that reads back as the same double; it is both the cell's
                // value and its shown text, and its length is the width.
                const char* end = std::to_chars(number, number + sizeof number, cell.number).ptr;
                buffer += "<table:table-cell office:value-type=\"float\" office:value=\"";
                buffer.append(number, end - number);
                buffer += "\"><text:p>";
                buffer.append(number, end - number);
                buffer += "</text:p></table:table-cell>";
                width = int(end - number);
                break;
            }
            case SheetCell::Type::Text:
                appendTextCell(buffer, cell.text);
                width = ExportValues::widestLine(cell.text);
                break;
            default:
                // Null and binary values get an empty cell and width 0.
                buffer += "<table:table-cell/>";
                break;
            }
            widths[size_t(c)] = std::max(widths[size_t(c)], width);
        }
        buffer += "</table:table-row>\n";
        // Flushing only after a whole row keeps the body file made of complete rows.
        if (buffer.size() >= FlushBytes)
            flush();
        ++rows;
        // A false return from progress cancels, and the pending file is not committed.
        if (progress && rows % ExportProgressStep == 0 && !progress(rows))
            return ExportResult::Cancelled;
    }
    flush();
    // The file is flushed so that its size on disk, which JoinedSource reports at stat time,
    // counts every row.
    if (!body.flush())
        throw ExportError(PendingFile::cannotWrite(path, body.errorString()));

    // Column widths are known only now; they go before the rows.
    QByteArray prefix(ContentStart);
    prefix += "<office:automatic-styles>\n";
    for (int c = 0; c < columns; ++c) {
        // 0.25 cm per character plus two characters of margin: a width of 10 gives 3.00 cm, and
        // 200 is capped to 80, giving 20.50 cm.
        const double cm = 0.25 * (std::min(widths[size_t(c)], MaxWidthChars) + 2);
        prefix += "<style:style style:name=\"co" + QByteArray::number(c + 1) +
                  "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"" +
                  QByteArray::number(cm, 'f', 2) +
                  "cm\" style:use-optimal-column-width=\"true\"/></style:style>\n";
    }
    // Readers take the first child of the body as the spreadsheet: no blank between them.
    prefix += "</office:automatic-styles>\n<office:body><office:spreadsheet>";
    // Sheet 1 opens here; each sheet after it was opened inside the body.
    prefix += sheetStart(1, columns);

    // Declared outside the archive's block, so it outlives zip_close, which reads it, and the
    // Archive destructor.
    JoinedSource content(std::move(prefix), body.fileName(), QByteArray(ContentEnd));
    {
        Archive zip(pending.tempPath(), path);
        // The mimetype is added first and stored, ahead of every other entry.
        zip.addBuffer("mimetype", MimeType, sizeof MimeType - 1, true);
        zip.addBuffer("META-INF/manifest.xml", Manifest, sizeof Manifest - 1, false);
        zip.addBuffer("styles.xml", Styles, sizeof Styles - 1, false);
        zip.addJoined("content.xml", content);
        zip.close();
    }
    // Reached only after zip.close returned without throwing.
    pending.commit();
    // Reports the final count; its return is ignored because the file is already written.
    if (progress)
        progress(rows);
    return ExportResult::Written;
}
