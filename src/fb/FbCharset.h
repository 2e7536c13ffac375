#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>

namespace fb {

// Converts between QString and the bytes of one Firebird character set.
// UTF8 and UNICODE_FSS are UTF-8; NONE reads valid UTF-8 as UTF-8 and anything
// else as Latin-1, and writes UTF-8; single-byte sets use a 256-entry table built
// once from iconv (corrected where Firebird's own tables differ); multi-byte sets go
// through iconv. Codecs live for the process and may be used from any thread.
class TextCodec
{
public:
    enum class Family { Utf8, None, Octets, SingleByte, MultiByte };

    // By Firebird name (case-insensitive); nullptr when the name is unknown.
    static const TextCodec* find(QStringView name);
    // By RDB$CHARACTER_SET_ID; nullptr when the id is unknown.
    static const TextCodec* find(unsigned id);
    static const TextCodec& none();
    static const TextCodec& utf8();
    // Every character set this build knows, in id order.
    static QList<const TextCodec*> all();

    unsigned id() const { return FId; }
    const QString& name() const { return FName; }
    // The name iconv knows the set by; empty for the ones handled without iconv.
    const QString& iconvName() const { return FIconvName; }
    int bytesPerChar() const { return FBytesPerChar; }
    Family family() const { return FFamily; }

    // Bytes that are not valid in the set come out as U+FFFD.
    QString decode(const char* data, qsizetype size) const;
    QString decode(const QByteArray& bytes) const { return decode(bytes.constData(), bytes.size()); }
    // Throws fb::Error when a character has no representation in the set.
    QByteArray encode(QStringView text) const;

    TextCodec(unsigned id, QString name, QString iconvName, int bytesPerChar, Family family);
    ~TextCodec();
    TextCodec(const TextCodec&) = delete;
    TextCodec& operator=(const TextCodec&) = delete;

private:
    struct Converter;
    const char16_t* table() const;
    QByteArray encodeSingleByte(QStringView text) const;
    Converter& converter() const;

    unsigned FId;
    QString FName;
    QString FIconvName;
    int FBytesPerChar;
    Family FFamily;
    mutable std::unique_ptr<Converter> FConverter;
};

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUtf8(const char* data, qsizetype size);

// Cuts text to at most charCount code points (a surrogate pair counts once).
QString truncateToChars(QString text, qsizetype charCount);

} // namespace fb
