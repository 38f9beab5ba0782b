#pragma once
// The saved state of a publication as the state methods of scripts see it:
// opened at a path for writing or reading, written from or read into the
// publication, closed; and the publication's current state taken in memory
// as the reader moves on.
class PLXPublication;

class PLXPublicationStateStore {
public:
    virtual ~PLXPublicationStateStore() = default;
    virtual bool Open(const char* path, bool forWriting) = 0;
    // False when the state could not be written (nothing replaced) or read
    // (what came before the fault stays applied).
    virtual bool Write(PLXPublication* publication) = 0;
    virtual bool Read(PLXPublication* publication) = 0;
    // Finishing a write puts the file in place: false when that failed.
    virtual bool Close() = 0;
    // The values a later save writes: those of the page just entered.
    virtual void TakeSnapshot(PLXPublication* publication) = 0;
};
