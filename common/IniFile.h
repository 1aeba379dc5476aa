#pragma once
// The INI configuration file (config.ini and friends), with the behaviour the
// terminal has always relied on:
//  - section and key names match without regard to case (ASCII letters);
//  - "KEY = value": blanks around the key and the value are ignored, and one pair
//    of matching quotes around the value is removed;
//  - the first occurrence of a section, and of a key within it, wins;
//  - lines starting with ";" are comments; lines before the first section are ignored;
//  - every write goes to disk at once and keeps every other byte of the file:
//    other lines, comments, blank lines, order, line endings and the spelling and
//    spacing of the changed line up to its value. A new key goes after the last
//    key of its section; a new section at the end of the file;
//  - the file is read as UTF-8 when it is valid UTF-8, else as Windows-1252
//    (converted to UTF-8 in memory and written back in Windows-1252);
//  - changes made to the file by another process or another TIniFile are seen:
//    the file is read again whenever its size or time stamp changed.
// A missing file reads as empty; the first write creates it (not its folder).
//
// Values cannot span lines: a line break in a written value becomes a blank, so
// a value can never add keys or sections of its own.
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/DateTime.h"

class TIniFile {
  public:
    explicit TIniFile(std::string caminho);

    const std::string& FileName() const { return caminho_; }

    std::string ReadString(std::string_view secao, std::string_view chave, std::string_view padrao) const;
    // Decimal, "$1F" or "0x1F"; the default when missing or not a number.
    int ReadInteger(std::string_view secao, std::string_view chave, int padrao) const;
    // A number other than 0 is true; the default when missing or not a number.
    bool ReadBool(std::string_view secao, std::string_view chave, bool padrao) const;
    // Decimal comma ("1,5"); the default when missing, empty or not a number.
    double ReadFloat(std::string_view secao, std::string_view chave, double padrao) const;
    // "dd/mm/yyyy"; the default when missing, empty or not a date.
    TDateTime ReadDate(std::string_view secao, std::string_view chave, TDateTime padrao) const;

    // The first character of the value (or of the default when the key is
    // missing), upper-cased; empty when the value is empty. "sim" gives "S".
    std::string ReadLetra(std::string_view secao, std::string_view chave, std::string_view padrao) const;
    // True when that first letter is "S".
    bool ReadFlag(std::string_view secao, std::string_view chave, std::string_view padrao) const;

    // Writes raise std::runtime_error when the file cannot be written.
    void WriteString(std::string_view secao, std::string_view chave, std::string_view valor);
    void WriteInteger(std::string_view secao, std::string_view chave, int valor);
    void WriteBool(std::string_view secao, std::string_view chave, bool valor);  // "1" / "0"
    void WriteFloat(std::string_view secao, std::string_view chave, double valor);
    void WriteDate(std::string_view secao, std::string_view chave, TDateTime valor);

    void DeleteKey(std::string_view secao, std::string_view chave);
    // Removes the section's header and every line up to the next section.
    void EraseSection(std::string_view secao);

    bool SectionExists(std::string_view secao) const;
    bool ValueExists(std::string_view secao, std::string_view chave) const;
    // Key names of a section, in file order (first occurrence of each).
    std::vector<std::string> ReadSection(std::string_view secao) const;
    // Section names, in file order (first occurrence of each).
    std::vector<std::string> ReadSections() const;
    // Key and value pairs of a section, in file order.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view secao) const;

  private:
    struct Linha {
        std::string texto;  // UTF-8, without the line ending
        std::string fim;    // "\r\n", "\n", "\r" or "" (last line without ending)
    };
    enum class Codificacao { Utf8, Utf8Bom, Cp1252 };

    void recarrega() const;  // reads the file again when it changed
    void grava();
    // Index of the first header line of the section, or -1.
    int achaSecao(std::string_view secao) const;
    // End (exclusive) of the section that starts at header line h.
    int fimSecao(int h) const;
    // Index of the key line in the section starting at h, or -1.
    int achaChave(int h, std::string_view chave) const;
    std::string finalPadrao() const;

    std::string caminho_;
    mutable std::mutex mutex_;
    mutable std::vector<Linha> linhas_;
    mutable Codificacao cod_ = Codificacao::Utf8;
    mutable bool existe_ = false;
    mutable long long tamanho_ = -1;
    mutable long long mtime_ = -1;
    mutable unsigned long long inode_ = 0;
};
