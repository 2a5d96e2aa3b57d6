#include "server/Db/Database.hpp"

namespace server::db {

Transaction::Transaction(Connection& conn, Mode mode) : m_conn(conn) {
    m_conn.begin(mode);
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_conn.rollback();
        } catch (...) {
            // The connection reports its own failure; a destructor must not throw.
        }
    }
}

void Transaction::commit() {
    m_conn.commit();
    m_done = true;
}

} // namespace server::db
