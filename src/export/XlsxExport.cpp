/*
 * Exports a RowSource into an .xlsx workbook through libxlsxwriter, which is loaded at run time on
 * first use. exportXlsx loads the library first. It then switches the thread to the C numeric
 * locale, opens a constant-memory workbook on a temporary file and writes a bold header on each
 * sheet. Records follow in one forward pass, starting a new sheet every rowsPerSheet rows. Column
 * widths are collected over every sheet and applied to all of them at the end. Only after the
 * workbook closes without error is the temporary file committed to the target path.
 */
#include "XlsxExport.h"

#include "ExportValues.h"
#include "RowSource.h"

#include <QFile>
#include <QLibrary>
#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <type_traits>
#include <vector>

namespace {

using ExportValues::SheetCell;

// Column widths are capped at this many characters before the two-character margin is added.
constexpr int MaxWidthChars = 80;

// libxlsxwriter is opened at the first .xlsx export, not at every start of the programs.
struct Xlsx
{
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_workbook_free) lxw_workbook_free;
    decltype(&::lxw_strerror) lxw_strerror;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean;
    decltype(&::worksheet_set_column) worksheet_set_column;
};

// Throws ExportError naming the library when it cannot be opened; tried again on the next call.
const Xlsx& xlsx()
{
    static const Xlsx functions = [] {
        QLibrary library(QStringLiteral(TARNWICK_XLSXWRITER_SONAME));
        // Both a missing library and a missing symbol build their error from
        // library.errorString(), so the message carries the loader's last complaint.
        const auto failed = [&library] {
            return ExportError(
                QStringLiteral("No .xlsx file can be written: the library %1 cannot be loaded (%2).")
                    .arg(QStringLiteral(TARNWICK_XLSXWRITER_SONAME), library.errorString()));
        };
        if (!library.load())
            throw failed();
        Xlsx f{};
        // Casts QLibrary's untyped address to the exact pointer type of the slot, so each member
        // keeps the signature declared in xlsxwriter.h. Any null address aborts the whole load.
        const auto resolve = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(name));
            if (!slot)
                throw failed();
        };
// Pairs each member with its own name as the symbol string to look up.
#define TARNWICK_RESOLVE(name) resolve(f.name, #name)
        TARNWICK_RESOLVE(workbook_new_opt);
        TARNWICK_RESOLVE(workbook_add_format);
        TARNWICK_RESOLVE(workbook_add_worksheet);
        TARNWICK_RESOLVE(workbook_close);
        TARNWICK_RESOLVE(lxw_workbook_free);
        TARNWICK_RESOLVE(lxw_strerror);
        TARNWICK_RESOLVE(format_set_bold);
        TARNWICK_RESOLVE(format_set_num_format);
        TARNWICK_RESOLVE(worksheet_write_string);
        TARNWICK_RESOLVE(worksheet_write_number);
        TARNWICK_RESOLVE(worksheet_write_boolean);
        TARNWICK_RESOLVE(worksheet_set_column);
#undef TARNWICK_RESOLVE
        return f; // the library stays loaded: QLibrary unloads only when told
    }();
    return functions;
}

// Characters of a number's display text.
int shownWidth(const fb::Value& value)
{
    // writeAsciiText gives the end of the text it wrote, or null when it produced none; then the
    // value's general string form is measured instead.
    char text[ExportValues::AsciiTextRoom];
    if (const char* end = ExportValues::writeAsciiText(value, text))
        return int(end - text);
    return int(value.toString().size());
}

class Book
{
public:
    explicit Book(const QString& file)
    {
        // Constant-memory mode keeps only the current row in memory, so cells must go out in row
        // order, as the single loop in exportXlsx writes them.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        FBook = xlsx().workbook_new_opt(QFile::encodeName(file).constData(), &options);
        if (!FBook)
            throw ExportError(
                PendingFile::cannotWrite(file, QStringLiteral("the spreadsheet writer refused it")));
    }
    ~Book()
    {
        // Frees only a workbook that was never closed, as when an exception or cancel leaves
        // exportXlsx early. close() clears the pointer, so nothing is freed twice.
        if (FBook)
            xlsx().lxw_workbook_free(FBook);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    lxw_workbook* get() const { return FBook; }
    void close(const QString& target)
    {
        const lxw_error error = xlsx().workbook_close(FBook);
        FBook = nullptr; // closing frees it, also on failure
        if (error != LXW_NO_ERROR)
            throw ExportError(
                PendingFile::cannotWrite(target, QString::fromUtf8(xlsx().lxw_strerror(error))));
    }

private:
    lxw_workbook* FBook = nullptr;
};

// The writer prints numbers with printf, which follows LC_NUMERIC: under a locale with a
// decimal comma the file would hold "1,5", which readers refuse. C for this thread meanwhile.
class CNumbers
{
public:
    // The C locale is made fresh, and uselocale changes only the calling thread. If newlocale
    // fails, nothing is switched and the destructor does nothing.
    CNumbers() : FC(newlocale(LC_ALL_MASK, "C", locale_t(nullptr)))
    {
        if (FC)
            FOld = uselocale(FC);
    }
    ~CNumbers()
    {
        if (FC) {
            // The previous locale is put back before the C locale is freed, since a locale still
            // in use must not be freed.
            uselocale(FOld);
            freelocale(FC);
        }
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t FC;
    locale_t FOld = locale_t(nullptr);
};

// Each call adds a new format to the workbook; the three made in exportXlsx are shared by every
// sheet.
lxw_format* numberFormat(lxw_workbook* book, const char* pattern)
{
    lxw_format* format = xlsx().workbook_add_format(book);
    xlsx().format_set_num_format(format, pattern);
    return format;
}

// Errors are reported against the target path the user chose, not the temporary file.
void check(lxw_error error, const QString& target)
{
    if (error != LXW_NO_ERROR)
        throw ExportError(PendingFile::cannotWrite(target, QString::fromUtf8(xlsx().lxw_strerror(error))));
}

} // namespace

// Longer text keeps only enough of its start for the note to fit. For 40000 characters the note is
// 35 characters long, so 32732 are kept and the result is exactly 32767.
QString cutForCell(const QString& text)
{
    if (text.size() <= SheetCellChars)
        return text;
    const QString note = QStringLiteral(" [... cut: %1 characters in all]").arg(text.size());
    qsizetype keep = SheetCellChars - note.size();
    // If the cut would split a surrogate pair, its high half is dropped too, so the cell never
    // ends in half a character.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + note;
}

ExportResult exportXlsx(RowSource& source, const QString& path, const ExportProgress& progress,
                        const XlsxOptions& options)
{
    const Xlsx& lib = xlsx(); // before any file is made
    // Declared before pending and book, so the C locale covers every write and is restored only
    // after both are destroyed.
    const CNumbers numbers;
    PendingFile pending(path);
    Book book(pending.tempPath());
    // Bold is used only for header cells; data cells take the default format except dates and
    // times.
    lxw_format* bold = lib.workbook_add_format(book.get());
    lib.format_set_bold(bold);
    lxw_format* dateFormat = numberFormat(book.get(), "yyyy-mm-dd");
    lxw_format* timeFormat = numberFormat(book.get(), "hh:mm:ss.000");
    lxw_format* stampFormat = numberFormat(book.get(), "yyyy-mm-dd hh:mm:ss.000");

    const QStringList labels = source.labels();
    const int columns = int(source.columns().size());
    // One width per column over all sheets; the final loop applies the same widths to each sheet.
    std::vector<int> widths(size_t(columns), 0);
    std::vector<lxw_worksheet*> sheets;

    // Sheets are named by count (the first Planilha1, the second Planilha2). Each gets the header
    // on row 0 and widens every column to its label's widest line plus one.
    auto addSheet = [&] {
        const QByteArray name = QStringLiteral("Planilha%1").arg(sheets.size() + 1).toUtf8();
        lxw_worksheet* sheet = lib.workbook_add_worksheet(book.get(), name.constData());
        if (!sheet)
            throw ExportError(PendingFile::cannotWrite(path, QStringLiteral("no sheet could be added")));
        sheets.push_back(sheet);
        for (int c = 0; c < columns; ++c) {
            const QString& label = labels.at(c);
            check(lib.worksheet_write_string(sheet, 0, lxw_col_t(c), label.toUtf8().constData(), bold), path);
            widths[size_t(c)] = std::max(widths[size_t(c)], ExportValues::widestLine(label) + 1);
        }
        return sheet;
    };

    lxw_worksheet* sheet = addSheet();
    // row is the position in the current sheet, with 0 as the header; rows counts all records for
    // progress. With rowsPerSheet 1048576, a sheet holds records on rows 1 to 1048575, and the
    // 1048576th record opens Planilha2 at row 1.
    qint64 row = 1;
    qint64 rows = 0;
    while (source.next()) {
        if (row >= options.rowsPerSheet) {
            sheet = addSheet();
            row = 1;
        }
        const lxw_row_t r = lxw_row_t(row);
        for (int c = 0; c < columns; ++c) {
            const fb::Value value = source.value(c);
            // Fixed widths match the shown text: TRUE/FALSE fit in 5, and the date, time and stamp
            // patterns are 10, 12 and 23 characters long.
            const SheetCell cell = ExportValues::xlsxCell(value);
            const lxw_col_t col = lxw_col_t(c);
            int width = 0;
            switch (cell.type) {
            case SheetCell::Type::Empty:
                break;
            case SheetCell::Type::Number:
                check(lib.worksheet_write_number(sheet, r, col, cell.number, nullptr), path);
                width = shownWidth(value);
                break;
            case SheetCell::Type::Text: {
                // Text is cut to the cell limit before writing, and the width is measured on what
                // was actually written.
                const QString text = cutForCell(cell.text);
                check(lib.worksheet_write_string(sheet, r, col, text.toUtf8().constData(), nullptr), path);
                width = ExportValues::widestLine(text);
                break;
            }
            case SheetCell::Type::Boolean:
                check(lib.worksheet_write_boolean(sheet, r, col, cell.flag, nullptr), path);
                width = 5;
                break;
            case SheetCell::Type::Date:
                check(lib.worksheet_write_number(sheet, r, col, cell.number, dateFormat), path);
                width = 10;
                break;
            case SheetCell::Type::Time:
                check(lib.worksheet_write_number(sheet, r, col, cell.number, timeFormat), path);
                width = 12;
                break;
            case SheetCell::Type::DateTime:
                check(lib.worksheet_write_number(sheet, r, col, cell.number, stampFormat), path);
                width = 23;
                break;
            }
            widths[size_t(c)] = std::max(widths[size_t(c)], width);
        }
        ++row;
        ++rows;
        // Progress is asked every ExportProgressStep records. Stopping returns before close and
        // commit, so the target path is never committed.
        if (progress && rows % ExportProgressStep == 0 && !progress(rows))
            return ExportResult::Cancelled;
    }
    for (lxw_worksheet* s : sheets) {
        for (int c = 0; c < columns; ++c) {
            // Example: a widest value of 120 characters is capped to 80, giving 82. A column with
            // an empty label and only empty cells gets 0 + 1 + 2 = 3.
            const double width = std::min(widths[size_t(c)], MaxWidthChars) + 2;
            check(lib.worksheet_set_column(s, lxw_col_t(c), lxw_col_t(c), width, nullptr), path);
        }
    }
    // The workbook file is complete only after close, so close must come before commit.
    book.close(path);
    pending.commit();
    // The last call reports the total even when it is not a multiple of the step. Its answer is
    // ignored because the file is already written.
    if (progress)
        progress(rows);
    return ExportResult::Written;
}
