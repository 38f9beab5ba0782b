#pragma once
// The saved state of a publication as the state methods of scripts see it:
// opened at a path for writing or reading, written from or read into the
// publication, closed; and the publication's current state recorded in
// memory as the reader moves on.
class PLXPublication;

class PLXPublicationStateStore {
public:
    virtual ~PLXPublicationStateStore() = default;
    virtual bool Open(const char* path, bool forWriting) = 0;
    virtual void Write(PLXPublication* publication) = 0;
    virtual void Read(PLXPublication* publication) = 0;
    virtual void Close() = 0;
    // The values a later save writes: those of the page just entered.
    virtual void RecordSnapshot(PLXPublication* publication) = 0;
};
