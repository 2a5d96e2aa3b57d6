/*
 * Connects the client's GameClient singleton to a server process and signs a new account in
 * through real requests. LocalServer writes the settings files, LocalClient loads one of them into
 * GameClient, and only then can sendAndWait and signInNewAccount be used. Replies are handled
 * inside runQueue, on the thread that calls it.
 */
#include "client/LocalServer.hpp"

#include <nlohmann/json.hpp>

#include "Network/ConnectionService.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Utils/Base64.hpp"

#include <zstream/zstream.hpp>

#include <fstream>
#include <thread>

namespace client_support {

LocalServer::LocalServer(const nlohmann::json& config)
    : m_process(0, 0, config), m_settings(m_dir.path() / "server.json"),
      m_settingsWithoutCa(m_dir.path() / "server_without_ca.json") {
    // The process was given port 0 twice, so the real ports are known only once it is constructed
    // and must be read back from it.
    const nlohmann::json where = {
        {"host", "localhost"}, {"port", m_process.gamePort()}, {"auth_port", m_process.authPort()}};
    nlohmann::json withCa = where;
    withCa["ca_file"] = m_process.caFile();
    std::ofstream(m_settings) << withCa.dump();
    std::ofstream(m_settingsWithoutCa) << where.dump();
}

LocalClient::LocalClient(const LocalServer& server) : host(dir.path() / "cache") {
    // The reset comes first, since it would otherwise undo the host and settings given here.
    GameClient::get()->resetForTests();
    GameClient::get()->setApplication(host);
    GameClient::get()->loadServerSettings(server.settingsFile());
}

bool runQueue(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (GameClient::get()->hasPendingRequest()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        GameClient::get()->handleReplies();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string sendAndWait(http::PendingResponse pending) {
    std::string body;
    LinkedRequests lr;
    lr.addAsyncTask(
        std::move(pending),
        [&body](const http::Response& r) {
            body = r.text;
            return true;
        },
        200);
    GameClient::get()->request(lr);
    // The callback holds a reference to the local body. After a timeout the chains are dropped
    // before returning, so no late reply can write to a string that is gone.
    if (!runQueue())
        GameClient::get()->dropAllChains();
    return body;
}

SignedInAccount signInNewAccount(LocalServer& server, const std::string& email, const std::string& pseudo) {
    const std::string password = server.process().addAccount(email, pseudo);
    const std::string firstToken = server.process().signIn(email, password);
    const nlohmann::json signedIn = Reply::parseObject(sendAndWait(ConnectionService::SignInWithJwt(firstToken)));
    SignedInAccount account;
    account.jwt = Reply::text(signedIn, "jwt");
    // The two requests below are made for this account, so the token and user id must be set
    // first.
    GameClient::get()->setAuthData(Reply::u64(signedIn, "user_id"), account.jwt);
    account.mainLand = Reply::vector2i(Reply::parseObject(sendAndWait(WorldMapService::getMainMapCoo())), "main_land");
    const auto bytes = base64_decode_strict(
        Reply::text(Reply::parseObject(sendAndWait(MapService::getMap(account.mainLand))), "save"));
    // When the save is not valid base64, mainLandSave stays a null JSON value.
    if (bytes)
        account.mainLandSave = nlohmann::json::parse(zstream::decompress(*bytes));
    return account;
}

} // namespace client_support
