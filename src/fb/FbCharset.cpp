/*
 * Maps Firebird character set ids and names to TextCodec objects and converts between their bytes
 * and QString. A process-wide registry builds one codec per charsetDefs entry on first use, and
 * each codec owns a Converter whose state is created only when needed. Single-byte sets go through
 * a 256-entry table built once from iconv and then overridden with Firebird's own mappings.
 * Multibyte sets go through iconv handles guarded by a mutex. UTF-8, NONE and OCTETS need no
 * iconv. Free helpers check UTF-8 strictly and truncate text by code points.
 */
#include "FbCharset.h"

#include "FbError.h"

#include <QHash>
#include <QList>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace fb {

namespace {

// An empty iconvName means iconv is never opened for the set. The Utf8, None and Octets families
// need none. NEXT takes its upper half from nextUpperHalf instead.
struct CharsetDef
{
    unsigned id;
    const char* name;
    const char* iconvName;
    int bytesPerChar;
    TextCodec::Family family;
};

using F = TextCodec::Family;

// Ids, names and widths as in RDB$CHARACTER_SETS of Firebird 3.
constexpr CharsetDef charsetDefs[] = {
    {0, "NONE", "", 1, F::None},
    {1, "OCTETS", "", 1, F::Octets},
    {2, "ASCII", "ASCII", 1, F::SingleByte},
    {3, "UNICODE_FSS", "", 3, F::Utf8},
    {4, "UTF8", "", 4, F::Utf8},
    {5, "SJIS_0208", "SHIFT_JIS", 2, F::MultiByte},
    {6, "EUCJ_0208", "EUC-JP", 2, F::MultiByte},
    {9, "DOS737", "CP737", 1, F::SingleByte},
    {10, "DOS437", "CP437", 1, F::SingleByte},
    {11, "DOS850", "CP850", 1, F::SingleByte},
    {12, "DOS865", "CP865", 1, F::SingleByte},
    {13, "DOS860", "CP860", 1, F::SingleByte},
    {14, "DOS863", "CP863", 1, F::SingleByte},
    {15, "DOS775", "CP775", 1, F::SingleByte},
    {16, "DOS858", "CP858", 1, F::SingleByte},
    {17, "DOS862", "CP862", 1, F::SingleByte},
    {18, "DOS864", "CP864", 1, F::SingleByte},
    {19, "NEXT", "", 1, F::SingleByte},
    {21, "ISO8859_1", "ISO-8859-1", 1, F::SingleByte},
    {22, "ISO8859_2", "ISO-8859-2", 1, F::SingleByte},
    {23, "ISO8859_3", "ISO-8859-3", 1, F::SingleByte},
    {34, "ISO8859_4", "ISO-8859-4", 1, F::SingleByte},
    {35, "ISO8859_5", "ISO-8859-5", 1, F::SingleByte},
    {36, "ISO8859_6", "ISO-8859-6", 1, F::SingleByte},
    {37, "ISO8859_7", "ISO-8859-7", 1, F::SingleByte},
    {38, "ISO8859_8", "ISO-8859-8", 1, F::SingleByte},
    {39, "ISO8859_9", "ISO-8859-9", 1, F::SingleByte},
    {40, "ISO8859_13", "ISO-8859-13", 1, F::SingleByte},
    {44, "KSC_5601", "CP949", 2, F::MultiByte},
    {45, "DOS852", "CP852", 1, F::SingleByte},
    {46, "DOS857", "CP857", 1, F::SingleByte},
    {47, "DOS861", "CP861", 1, F::SingleByte},
    {48, "DOS866", "CP866", 1, F::SingleByte},
    {49, "DOS869", "CP869", 1, F::SingleByte},
    {50, "CYRL", "CP1251", 1, F::SingleByte},
    {51, "WIN1250", "CP1250", 1, F::SingleByte},
    {52, "WIN1251", "CP1251", 1, F::SingleByte},
    {53, "WIN1252", "CP1252", 1, F::SingleByte},
    {54, "WIN1253", "CP1253", 1, F::SingleByte},
    {55, "WIN1254", "CP1254", 1, F::SingleByte},
    {56, "BIG_5", "BIG5", 2, F::MultiByte},
    {57, "GB_2312", "GB2312", 2, F::MultiByte},
    {58, "WIN1255", "CP1255", 1, F::SingleByte},
    {59, "WIN1256", "CP1256", 1, F::SingleByte},
    {60, "WIN1257", "CP1257", 1, F::SingleByte},
    {63, "KOI8R", "KOI8-R", 1, F::SingleByte},
    {64, "KOI8U", "KOI8-U", 1, F::SingleByte},
    {65, "WIN1258", "CP1258", 1, F::SingleByte},
    {66, "TIS620", "CP874", 1, F::SingleByte},
    {67, "GBK", "GBK", 2, F::MultiByte},
    {68, "CP943C", "IBM943", 2, F::MultiByte},
    {69, "GB18030", "GB18030", 4, F::MultiByte},
};

// Marks a byte with no known character. Such bytes decode to U+FFFD and, being kept out of the
// reverse map, can never be produced by encoding.
constexpr char16_t replacementChar = 0xFFFD;

// Where Firebird's own tables differ from iconv's (older standard revisions, private
// extensions), Firebird wins: it is what the bytes in the database mean.
struct TablePatch
{
    unsigned id;
    uchar byte;
    char16_t ch;
};

// Applied after the iconv result and the NEXT half, so each entry replaces that byte's character
// for the set with the given id.
constexpr TablePatch tablePatches[] = {
    {37, 0xA1, 0x02BD}, {37, 0xA2, 0x02BC}, // ISO8859_7 (1987 edition)
    {38, 0xAF, 0x203E},                     // ISO8859_8
    {64, 0xAE, 0x045E}, {64, 0xBE, 0x040E}, // KOI8U (Belarusian letters)
    {66, 0xDB, 0xF8C1}, {66, 0xDC, 0xF8C2}, {66, 0xDD, 0xF8C3}, {66, 0xDE, 0xF8C4}, // TIS620
    {66, 0xFC, 0xF8C5}, {66, 0xFD, 0xF8C6}, {66, 0xFE, 0xF8C7}, {66, 0xFF, 0xF8C8},
};

// NeXTSTEP upper half as Firebird maps it (iconv has no NeXTSTEP).
constexpr char16_t nextUpperHalf[128] = {
    0x00a0, 0x00c0, 0x00c1, 0x00c2, 0x00c3, 0x00c4, 0x00c5, 0x00c7, 0x00c8, 0x00c9, 0x00ca, 0x00cb, 0x00cc,
    0x00cd, 0x00ce, 0x00cf, 0x00d0, 0x00d1, 0x00d2, 0x00d3, 0x00d4, 0x00d5, 0x00d6, 0x00d9, 0x00da, 0x00db,
    0x00dc, 0x00dd, 0x00de, 0x00b5, 0x00d7, 0x00f7, 0x00a9, 0x00a1, 0x00a2, 0x00a3, 0x2044, 0x00a5, 0x0192,
    0x00a7, 0x00a4, 0x2019, 0x201c, 0x00ab, 0x2039, 0x203a, 0xfb01, 0xfb02, 0x00ae, 0x2013, 0x2020, 0x2021,
    0x00b7, 0x00a6, 0x00b6, 0x2022, 0x201a, 0x201e, 0x201d, 0x00bb, 0x2026, 0x2030, 0x00ac, 0x00bf, 0x00b9,
    0x02cb, 0x00b4, 0x02c6, 0x02dc, 0x00af, 0x02d8, 0x02d9, 0x00a8, 0x00b2, 0x02da, 0x00b8, 0x00b3, 0x02dd,
    0x02db, 0x02c7, 0x2014, 0x00b1, 0x00bc, 0x00bd, 0x00be, 0x00e0, 0x00e1, 0x00e2, 0x00e3, 0x00e4, 0x00e5,
    0x00e7, 0x00e8, 0x00e9, 0x00ea, 0x00eb, 0x00ec, 0x00c6, 0x00ed, 0x00aa, 0x00ee, 0x00ef, 0x00f0, 0x00f1,
    0x0141, 0x00d8, 0x0152, 0x00ba, 0x00f2, 0x00f3, 0x00f4, 0x00f5, 0x00f6, 0x00e6, 0x00f9, 0x00fa, 0x00fb,
    0x0131, 0x00fc, 0x00fd, 0x0142, 0x00f8, 0x0153, 0x00df, 0x00fe, 0x00ff, 0xfffd, 0xfffd,
};
// These must equal the ids of NEXT and TIS620 in charsetDefs for their special cases in table() to
// apply.
constexpr unsigned nextId = 19;
constexpr unsigned tis620Id = 66;

// Codecs are kept in charsetDefs order, so index 0 is NONE, which none() relies on. They are
// deleted when the static is destroyed at exit.
struct Registry
{
    QList<TextCodec*> codecs;
    Registry()
    {
        for (const CharsetDef& def : charsetDefs)
            codecs.append(new TextCodec(def.id, QString::fromLatin1(def.name),
                                        QString::fromLatin1(def.iconvName), def.bytesPerChar, def.family));
    }
    ~Registry() { qDeleteAll(codecs); }
};

const Registry& registry()
{
    static const Registry instance;
    return instance;
}

// Runs iconv over the whole input. Invalid input bytes become U+FFFD when decoding;
// when encoding an unconvertible character, returns false.
bool convert(iconv_t cd, const char* data, size_t size, QByteArray& out, bool decoding)
{
    // Resets the shift state, since the cached handles in Converter carry state over from earlier
    // calls.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Initial room is four bytes per input byte plus 16; 10 input bytes get 56. E2BIG doubles it.
    out.resize(qMax<qsizetype>(16, qsizetype(size) * 4 + 16));
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    char* dst = out.data();
    size_t outLeft = size_t(out.size());
    // Trace: the first successful call that leaves inLeft at 0 sets flushed. The next pass makes
    // the flush call, and its success ends the loop.
    bool flushed = false;
    for (;;) {
        // Once the input is used up, one more call flushes what stateful sets
        // (CP1255, CP1258) hold back waiting for a combining mark.
        const size_t rc =
            inLeft ? iconv(cd, &in, &inLeft, &dst, &outLeft) : iconv(cd, nullptr, nullptr, &dst, &outLeft);
        if (rc != size_t(-1)) {
            if (inLeft == 0) {
                if (flushed)
                    break;
                flushed = true;
            }
            continue;
        }
        if (errno == E2BIG) {
            // Resizing may move the buffer, so dst is rebuilt from the count of bytes already
            // written.
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        if (!decoding)
            return false;
        // EILSEQ / EINVAL: skip one byte, emit U+FFFD (as UTF-8).
        if (outLeft < 3) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        static const char replacement[] = "\xEF\xBF\xBD";
        memcpy(dst, replacement, 3);
        dst += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
        // After a skipped byte the shift state is reset, so the next byte is read from the initial
        // state.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Shrinks the buffer to the bytes actually written.
    out.resize(dst - out.data());
    return true;
}

} // namespace

// Per-codec state built on demand. The table and its reverse are filled once under tableOnce. The
// iconv handles open on first multibyte use, are shared under mutex, and are closed only if they
// were opened.
struct TextCodec::Converter
{
    std::once_flag tableOnce;
    std::array<char16_t, 256> table{};
    QHash<char16_t, uchar> reverse; // for encoding single-byte sets
    std::mutex mutex;
    iconv_t toUtf8 = iconv_t(-1);
    iconv_t fromUtf8 = iconv_t(-1);

    ~Converter()
    {
        if (toUtf8 != iconv_t(-1))
            iconv_close(toUtf8);
        if (fromUtf8 != iconv_t(-1))
            iconv_close(fromUtf8);
    }
};

TextCodec::TextCodec(unsigned id, QString name, QString iconvName, int bytesPerChar, Family family)
    : FId(id), FName(std::move(name)), FIconvName(std::move(iconvName)), FBytesPerChar(bytesPerChar),
      FFamily(family), FConverter(std::make_unique<Converter>())
{
}

TextCodec::~TextCodec() = default;

// Surrounding blanks are ignored and case does not matter, so " utf8 " finds UTF8. An unknown name
// gives null.
const TextCodec* TextCodec::find(QStringView name)
{
    const QStringView trimmed = name.trimmed();
    for (const TextCodec* codec : registry().codecs)
        if (trimmed.compare(codec->FName, Qt::CaseInsensitive) == 0)
            return codec;
    return nullptr;
}

const TextCodec* TextCodec::find(unsigned id)
{
    for (const TextCodec* codec : registry().codecs)
        if (codec->FId == id)
            return codec;
    return nullptr;
}

const TextCodec& TextCodec::none()
{
    // Index 0 is NONE, the first entry of charsetDefs.
    return *registry().codecs.at(0);
}

const TextCodec& TextCodec::utf8()
{
    // Id 4 is in charsetDefs, so the find here always succeeds.
    return *find(4u);
}

QList<const TextCodec*> TextCodec::all()
{
    QList<const TextCodec*> result;
    for (const TextCodec* codec : registry().codecs)
        result.append(codec);
    return result;
}

TextCodec::Converter& TextCodec::converter() const
{
    return *FConverter;
}

const char16_t* TextCodec::table() const
{
    Converter& conv = converter();
    // call_once makes concurrent first users build the table exactly once; later calls only read
    // it.
    std::call_once(conv.tableOnce, [&] {
        // Each byte is converted alone and counts only if it yields exactly one UTF-16 unit;
        // anything else stays U+FFFD. Without an iconv name, or when iconv_open fails, bytes below
        // 0x80 map to themselves and the rest to U+FFFD.
        iconv_t cd =
            FIconvName.isEmpty() ? iconv_t(-1) : iconv_open("UTF-8", FIconvName.toLatin1().constData());
        for (int byte = 0; byte < 256; ++byte) {
            char16_t ch = byte < 0x80 ? char16_t(byte) : replacementChar;
            if (cd != iconv_t(-1)) {
                ch = replacementChar;
                const char in = char(byte);
                QByteArray out;
                if (convert(cd, &in, 1, out, true)) {
                    const QString s = QString::fromUtf8(out);
                    if (s.size() == 1)
                        ch = s.at(0).unicode();
                }
            }
            conv.table[size_t(byte)] = ch;
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
        if (FId == nextId)
            std::copy(std::begin(nextUpperHalf), std::end(nextUpperHalf), conv.table.begin() + 128);
        for (const TablePatch& patch : tablePatches)
            if (patch.id == FId)
                conv.table[patch.byte] = patch.ch;
        if (FId == tis620Id) {
            // Firebird passes TIS620's unassigned C1 bytes through.
            for (int byte = 0x80; byte < 0xA0; ++byte)
                if (conv.table[size_t(byte)] == replacementChar)
                    conv.table[size_t(byte)] = char16_t(byte);
        }
        // The walk runs from 255 down, so when two bytes decode to the same character, the lower
        // byte's insert comes last and is the one encoding produces.
        for (int byte = 255; byte >= 0; --byte)
            if (conv.table[size_t(byte)] != replacementChar)
                conv.reverse.insert(conv.table[size_t(byte)], uchar(byte));
    });
    return conv.table.data();
}

QByteArray TextCodec::encodeSingleByte(QStringView text) const
{
    // Called for its side effect: the reverse map exists only once the table has been built.
    table();
    const QHash<char16_t, uchar>& reverse = converter().reverse;
    QByteArray out;
    out.reserve(text.size());
    auto put = [&](char16_t ch) {
        const auto it = reverse.constFind(ch);
        if (it == reverse.constEnd())
            return false;
        out.append(char(*it));
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        if (put(ch))
            continue;
        // Sets with combining marks (WIN1258, WIN1255) hold some letters only decomposed.
        const QString decomposed = text.mid(i, 1).toString().normalized(QString::NormalizationForm_D);
        bool ok = decomposed.size() > 1;
        for (qsizetype k = 0; ok && k < decomposed.size(); ++k)
            ok = put(decomposed.at(k).unicode());
        if (!ok) {
            // A high surrogate never maps, so the message shows it together with the following
            // unit as one character.
            const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
            throw Error(QStringLiteral("Cannot transliterate character \"%1\" to character set %2")
                            .arg(text.mid(i, len).toString(), FName));
        }
    }
    return out;
}

QString TextCodec::decode(const char* data, qsizetype size) const
{
    switch (FFamily) {
    case Family::Utf8:
        return QString::fromUtf8(data, size);
    case Family::None:
        // NONE tries strict UTF-8 first and falls back to Latin-1, so any byte sequence decodes
        // without error.
        if (isValidUtf8(data, size))
            return QString::fromUtf8(data, size);
        return QString::fromLatin1(data, size);
    case Family::Octets:
        return QString::fromLatin1(data, size);
    case Family::SingleByte: {
        const char16_t* map = table();
        // One QChar per byte, so the result has exactly size characters.
        QString result(size, Qt::Uninitialized);
        QChar* out = result.data();
        for (qsizetype i = 0; i < size; ++i)
            out[i] = QChar(map[uchar(data[i])]);
        return result;
    }
    case Family::MultiByte: {
        Converter& conv = converter();
        // The lock covers both opening and use, since one iconv handle must not run in two threads
        // at once.
        std::lock_guard lock(conv.mutex);
        if (conv.toUtf8 == iconv_t(-1))
            conv.toUtf8 = iconv_open("UTF-8", FIconvName.toLatin1().constData());
        if (conv.toUtf8 == iconv_t(-1))
            return QString::fromLatin1(data, size);
        QByteArray out;
        convert(conv.toUtf8, data, size_t(size), out, true);
        return QString::fromUtf8(out);
    }
    }
    return {};
}

QByteArray TextCodec::encode(QStringView text) const
{
    switch (FFamily) {
    case Family::Utf8:
    case Family::None:
        // NONE is encoded as UTF-8, matching the first reading decode tries.
        return text.toUtf8();
    case Family::Octets:
        return text.toLatin1();
    case Family::SingleByte:
        return encodeSingleByte(text);
    case Family::MultiByte:
        break;
    }
    // Only multibyte sets reach this point. Unlike decode, a set the system's iconv lacks is an
    // error here.
    Converter& conv = converter();
    std::lock_guard lock(conv.mutex);
    if (conv.fromUtf8 == iconv_t(-1))
        conv.fromUtf8 = iconv_open(FIconvName.toLatin1().constData(), "UTF-8");
    if (conv.fromUtf8 == iconv_t(-1))
        throw Error(QStringLiteral("Character set %1 is not supported by this system's iconv").arg(FName));
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    // The whole text is tried first. Only on failure is it converted one character at a time to
    // name the first one that fails; if each passes alone, the generic error follows.
    if (convert(conv.fromUtf8, utf8.constData(), size_t(utf8.size()), out, false))
        return out;
    // Find the offending character for the message.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray one = text.mid(i, len).toUtf8();
        if (!convert(conv.fromUtf8, one.constData(), size_t(one.size()), out, false))
            throw Error(QStringLiteral("Cannot transliterate character \"%1\" to character set %2")
                            .arg(text.mid(i, len).toString(), FName));
        // Skips the low half of a surrogate pair that was converted together with its high half.
        i += len - 1;
    }
    throw Error(QStringLiteral("Cannot transliterate text to character set %1").arg(FName));
}

// Accepts sequences of 1 to 4 bytes. Rejects stray continuation bytes, lead bytes from 0xF8 up,
// truncated sequences, overlong forms, values above U+10FFFF and surrogates. C3 A9 gives 0xE9 and
// passes; C0 80 gives 0, below 0x80, and fails.
bool isValidUtf8(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const uchar*>(data);
    const auto* end = p + size;
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // end - p counts the lead byte too, so a value of extra or less means continuation bytes
        // are missing.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// Counts code points, so a surrogate pair counts as one character. "a😀b" with charCount 2 advances
// 1 then 2 units and is cut to "a😀". The early return holds because the number of units is never
// below the number of code points.
QString truncateToChars(QString text, qsizetype charCount)
{
    if (text.size() <= charCount)
        return text;
    qsizetype units = 0;
    for (qsizetype chars = 0; chars < charCount && units < text.size(); ++chars)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    text.truncate(units);
    return text;
}

} // namespace fb
