#pragma once

// The records a module's screen table hands out, taken back once nobody holds them and handed
// out again as copies of another row. A list of tiles asks for its child's record once per
// tile and drops it at once; copying a row into a record already made keeps the texts'
// storage, so such a record costs no allocation beyond its shared pointer.
//
// Every answer is a record of its own: one is taken back only when its last owner lets go
// (its weak pointers expire then, as for any record), and is overwritten whole before it goes
// out again. Records let go of off the main thread, or beyond the few kept, are deleted.
// The kept records belong to the pool, which lives as long as the table or a record of it.

#include <memory>
#include <utility>
#include <vector>

#include "foundation/BitManager.h"
#include "platform/dispatch/DispatchQueue.h"

template <class Record>
class RecycledScreenRecords {
public:
    RecycledScreenRecords() : pool_(std::make_shared<Pool>()) {}

    // A record equal to `model`, with a button set of its own equal to `buttons` (none for
    // nullptr). Main queue only.
    std::shared_ptr<Record> copyOf(const Record& model, const BitManager* buttons) const {
        Record* record = pool_->take();
        BitManagerPtr bits;
        if (record) {
            bits = std::move(record->buttonBits);
            *record = model;
        } else {
            record = new Record(model);
        }
        if (buttons) {
            // The old set is reused only when the record was its last owner.
            if (bits && bits.use_count() == 1) *bits = *buttons;
            else bits = std::make_shared<BitManager>(*buttons);
            record->buttonBits = std::move(bits);
        }
        return std::shared_ptr<Record>(record, GiveBack{pool_});
    }

private:
    struct Pool {
        // Enough for the records of a screen being drawn while others are still held.
        static constexpr std::size_t kept = 16;

        Pool() { records.reserve(kept); }
        ~Pool() {
            for (Record* record : records) delete record;
        }
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;

        Record* take() {
            if (records.empty() || !DispatchQueue::isMainThread()) return nullptr;
            Record* record = records.back();
            records.pop_back();
            return record;
        }
        void giveBack(Record* record) {
            if (records.size() < kept && DispatchQueue::isMainThread()) records.push_back(record);
            else delete record;
        }

        std::vector<Record*> records;
    };

    struct GiveBack {
        std::shared_ptr<Pool> pool;
        void operator()(Record* record) const { pool->giveBack(record); }
    };

    std::shared_ptr<Pool> pool_;
};
