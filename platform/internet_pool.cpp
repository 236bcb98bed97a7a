// Connections kept alive between the requests of one session: a request borrows the session's
// multi and share handles and gives them back when it is closed.
#include <curl/curl.h>

#include "platform/internet_objects.h"

namespace plat::inet {

bool TakeTransport(Request& r) {
    ConnectionPool& pool = *r.connection.session.pool;
    {
        std::lock_guard lock(pool.lock);
        if (!pool.held) {
            if (!pool.driver) {
                pool.driver = std::make_unique<MultiDriver>();
            }
            if (!pool.share) {
                pool.share.reset(curl_share_init());
                if (pool.share) {
                    // One request at a time uses them: no locks needed.
                    curl_share_setopt(pool.share.get(), CURLSHOPT_SHARE,
                                      CURL_LOCK_DATA_SSL_SESSION);
                    curl_share_setopt(pool.share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
                }
            }
            if (pool.driver->Handle() && pool.share) {
                pool.held = true;
                r.holdsPool = true;
                r.driver = pool.driver.get();
                r.share = pool.share.get();
                return true;
            }
        }
    }
    // Another request of the session is still open: this one goes on a connection of its own.
    r.ownDriver = std::make_unique<MultiDriver>();
    r.driver = r.ownDriver.get();
    return r.driver->Handle() != nullptr;
}

Request::~Request() {
    if (easy && driver) {
        curl_multi_remove_handle(driver->Handle(), easy.get());
    }
    // The easy handle lets go of the share before the share may go.
    easy.reset();
    headerList.reset();
    if (holdsPool) {
        ConnectionPool& pool = *connection.session.pool;
        std::lock_guard lock(pool.lock);
        // Only a transfer that ended cleanly leaves a connection fit for the next request; after
        // a failure, a cancel or an answer left unread nothing of this one is reused.
        if (!done || result != CURLE_OK) {
            pool.driver.reset();
            pool.share.reset();
        }
        pool.held = false;
    }
}

}  // namespace plat::inet
