#pragma once
// The declared events of one service and the client pooler they go through.
#include <memory>
#include <string>
#include <vector>

#include "platform/rest/TDWParams.h"
#include "platform/rest/TRESTClientPooler.h"

namespace rest {

struct TDWEvento {
    std::string nome;
    bool pureJson = false;  // JSON mode: pure JSON, else the typed (dataware) envelope
    std::vector<TDWParamDef> params;
};

class TDWClientEvents {
  public:
    explicit TDWClientEvents(TRESTClientPooler& pooler) : pooler_(pooler) {}

    TDWClientEvents& Add(TDWEvento evento);
    // Declaration of the event, or nullptr (names compared exactly).
    const TDWEvento* Find(const std::string& nome) const;
    const std::vector<TDWEvento>& Eventos() const { return eventos_; }

    // A new parameter list from the event's declaration, in declaration order;
    // nullptr when no such event is declared.
    std::unique_ptr<TDWParams> CriaParams(const std::string& nome) const;

    // Sends the event through the pooler (see TRESTClientPooler::Executa).
    bool SendEvent(const std::string& nome, TDWParams& params, std::string& erro, std::string& native);

  private:
    TRESTClientPooler& pooler_;
    std::vector<TDWEvento> eventos_;
};

}  // namespace rest
