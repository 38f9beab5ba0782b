#include "vanim/RKVAControlCommand.h"

#include "vanim/IRKVAMoviePlayer.h"

bool RKVAControlCommand::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVACommand))
        return Answer(static_cast<IRKVACommand*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

RKInterfacePtr<IRKVACommand>* RKVAControlCommand::Clone(RKInterfacePtr<IRKVACommand>* out)
{
    if (out)
        out->Attach(static_cast<IRKVACommand*>(new RKVAControlCommand(m_target, m_kind, m_frame, m_origin)));
    return out;
}

void RKVAControlCommand::Execute(IRKVAMoviePlayer* player)
{
    RKInterfacePtr<IRKVAMoviePlayer> c(player);
    if (m_target != -1 && player) {
        RKInterfacePtr<IRKVADrawObject> object = player->GetChild(m_target);
        object.QueryInto(IID_IRKVAMoviePlayer, c);
    }
    if (!c)
        return;
    switch (m_kind) {
    case kPlay:
        c->Play();
        break;
    case kStop:
        c->Stop();
        break;
    case kSeek:
        c->Seek(m_frame, m_origin);
        break;
    default:
        break;
    }
}
