#pragma once
// TFalaValor: speaks a money amount by playing one sound file per word.
//
//   TFalaValor fala(reprodutor);
//   fala.ValorFalar(Currency::FromCents(1990));   // StrFalar: "Dezenove Reais e Noventa Centavos"
//   fala.OrigemArquivos(Caminhos::Dat() + "VOZ/VOZ1");
//   fala.Falar();                                 // returns at once
//
// StrFalar is the text to speak; ValorFalar fills it, and a caller may also set
// it directly. Falar splits it at any of the Separadores (" ,;|" unless changed),
// looks for <OrigemArquivos>/<word><Extensao> for each word in order, skips the
// words that have no file, and hands the files to the player. Without a player,
// or with no file found, nothing is played and nothing is reported.
#include <string>
#include <vector>

#include "common/Currency.h"
#include "platform/speech/IReprodutorSom.h"

// Where the sounds come from. The terminal reads them from a folder only.
enum class TLocalSons { lsArquivos };

class TFalaValor {
  public:
    explicit TFalaValor(IReprodutorSomPtr reprodutor = nullptr) : FReprodutor(std::move(reprodutor)) {}

    void ValorFalar(Currency v);
    Currency ValorFalar() const { return FValor; }

    void StrFalar(std::string s) { FStrFalar = std::move(s); }
    const std::string& StrFalar() const { return FStrFalar; }

    void LocalSons(TLocalSons l) { FLocalSons = l; }
    TLocalSons LocalSons() const { return FLocalSons; }

    // The folder of the sound files (with or without a trailing slash).
    void OrigemArquivos(std::string pasta) { FOrigem = std::move(pasta); }
    const std::string& OrigemArquivos() const { return FOrigem; }

    void Extensao(std::string e) { FExtensao = std::move(e); }
    const std::string& Extensao() const { return FExtensao; }

    void Separadores(std::string s) { FSeparadores = std::move(s); }
    const std::string& Separadores() const { return FSeparadores; }

    // The words of StrFalar, split at the separators (empty pieces dropped).
    std::vector<std::string> Palavras() const;
    // The files Falar plays, in order: those of the words that exist.
    std::vector<std::string> Arquivos() const;

    // Starts playing and returns at once; a call while speaking starts over.
    void Falar();
    void Parar();

  private:
    IReprodutorSomPtr FReprodutor;
    Currency FValor;
    std::string FStrFalar;
    TLocalSons FLocalSons = TLocalSons::lsArquivos;
    std::string FOrigem;
    std::string FExtensao = ".wav";
    std::string FSeparadores = " ,;|";
};
