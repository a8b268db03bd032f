#pragma once

// A transaction on one database as a scope.

#include "core/db/Database.h"

namespace db {

// A scope that commits when told to and rolls back otherwise.
class Transaction
{
public:
    explicit Transaction(Database &db) : m_db(db) { m_db.BeginTrans(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.Rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_db.CommitTrans();
        m_done = true;
    }

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace db
