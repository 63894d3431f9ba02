// The desktop's Secret Service (org.freedesktop.secrets) through libsecret, and the choice
// of the system's store.
#include <gio/gio.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "client/account/secret_store.h"
#include "client/core/app_group_container.h"

namespace velto {
namespace {

// Used both to ask whether the service is running and to find it among the names the bus can
// start.
constexpr const char* kServiceName = "org.freedesktop.secrets";
// The readable label given to each added item. Searches go by attributes, so it plays no part in
// finding an item.
constexpr const char* kLabel = "Velto";

// The schema of the client's items: service and account always, the group when set.
const SecretSchema* schema() {
  // With SECRET_SCHEMA_NONE libsecret matches the schema's name as well as the attributes, so
  // changing the name would hide items stored under the old one. The entry with a null name ends
  // the attribute list.
  static const SecretSchema kSchema = {
      "app.velto.Keychain",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"group", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &kSchema;
}

struct HashTableFree {
  // The table was made without destroy functions, so this releases the table alone and leaves the
  // borrowed texts untouched.
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableFree>;

Attributes attributes(const SecretItemName& item) {
  Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
  // The table borrows the texts; `item` outlives it.
  g_hash_table_insert(table.get(), const_cast<char*>("service"),
                      const_cast<char*>(item.service.c_str()));
  g_hash_table_insert(table.get(), const_cast<char*>("account"),
                      const_cast<char*>(item.account.c_str()));
  // The group is left out when unset, not stored as an empty text; search() relies on its presence
  // to tell grouped items from ungrouped ones.
  if (item.group) {
    g_hash_table_insert(table.get(), const_cast<char*>("group"),
                        const_cast<char*>(item.group->c_str()));
  }
  return table;
}

struct ListFree {
  // Releases the list and the one reference it holds on each item.
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using Items = std::unique_ptr<GList, ListFree>;

// The items named exactly by `item`: a search by its attributes also finds items that carry
// a group when `item` has none, so those are passed over. Null with `failed` set when the
// search failed.
Items search(const SecretItemName& item, bool loadSecrets, bool& failed) {
  GError* error = nullptr;
  // Without SECRET_SEARCH_ALL only one match would come back, and that could be a grouped item
  // which is then passed over. SECRET_SEARCH_UNLOCK may prompt the person to unlock the keyring,
  // so the call can block for long. Secrets are loaded only for a caller that reads them.
  const int flags = SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                    (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
  const Attributes query = attributes(item);
  GList* found = secret_service_search_sync(nullptr, schema(), query.get(),
                                            static_cast<SecretSearchFlags>(flags), nullptr, &error);
  // The error decides, not the list: a null list without an error just means that nothing matched.
  failed = error != nullptr;
  if (error) {
    g_error_free(error);
    return Items(nullptr);
  }
  GList* exact = nullptr;
  for (GList* entry = found; entry; entry = entry->next) {
    auto* secretItem = SECRET_ITEM(entry->data);
    GHashTable* held = secret_item_get_attributes(secretItem);
    const bool hasGroup = g_hash_table_contains(held, "group");
    g_hash_table_unref(held);
    // For service "s" and account "a" without a group, the search may return both the plain item
    // and one that also has group "g". The second has a group while the name has none, so only the
    // first is kept.
    if (hasGroup == item.group.has_value()) {
      // The kept item needs a reference of its own, because freeing `found` below drops the one
      // that list holds.
      exact = g_list_append(exact, g_object_ref(secretItem));
    }
  }
  g_list_free_full(found, g_object_unref);
  // An empty result is a null list, which the callers read as notFound once they have ruled out
  // `failed`.
  return Items(exact);
}

// Holds no state of its own: passing a null service makes libsecret use its shared default one, so
// there is nothing here to lock or to close.
class SecretServiceStore final : public SecretStore {
 public:
  SecretRead copy(const SecretItemName& item) override {
    bool failed = false;
    const Items items = search(item, true, failed);
    if (failed) return {SecretStatus::failed, {}};
    if (!items) return {SecretStatus::notFound, {}};
    // When several items match, the first one is read. A null value means its secret was not
    // loaded; that is reported as failed and not as notFound, so the caller does not take an
    // existing item for an absent one.
    SecretValue* value = secret_item_get_secret(SECRET_ITEM(items.get()->data));
    if (!value) return {SecretStatus::failed, {}};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // The bytes belong to `value`, so they are copied before it is released. The explicit length
    // keeps any zero bytes inside the data.
    SecretRead read{SecretStatus::success, std::string(bytes, length)};
    secret_value_unref(value);
    return read;
  }

  SecretStatus update(const SecretItemName& item, std::string_view data) override {
    bool failed = false;
    // The old secret is about to be replaced, so it is not loaded.
    const Items items = search(item, false, failed);
    if (failed) return SecretStatus::failed;
    if (!items) return SecretStatus::notFound;
    // The length is passed explicitly because a string_view need not end in a zero byte.
    SecretValue* value = secret_value_new(data.data(), static_cast<gssize>(data.size()),
                                          "application/json");
    GError* error = nullptr;
    const gboolean done =
        secret_item_set_secret_sync(SECRET_ITEM(items.get()->data), value, nullptr, &error);
    secret_value_unref(value);
    if (error) g_error_free(error);
    return done ? SecretStatus::success : SecretStatus::failed;
  }

  SecretStatus add(const SecretItemName& item, std::string_view data) override {
    SecretValue* value = secret_value_new(data.data(), static_cast<gssize>(data.size()),
                                          "application/json");
    const Attributes table = attributes(item);
    GError* error = nullptr;
    // Storing goes to the default collection and, unlike update(), does no search first.
    const gboolean done = secret_service_store_sync(nullptr, schema(), table.get(),
                                                    SECRET_COLLECTION_DEFAULT, kLabel, value,
                                                    nullptr, &error);
    secret_value_unref(value);
    if (error) g_error_free(error);
    return done ? SecretStatus::success : SecretStatus::failed;
  }

  SecretStatus remove(const SecretItemName& item) override {
    bool failed = false;
    const Items items = search(item, false, failed);
    if (failed) return SecretStatus::failed;
    if (!items) return SecretStatus::notFound;
    SecretStatus status = SecretStatus::success;
    // Every match is deleted, not just the first that copy() would read. A failure does not stop
    // the loop, but it makes the final status failed even when later deletes succeed.
    for (GList* entry = items.get(); entry; entry = entry->next) {
      GError* error = nullptr;
      if (!secret_item_delete_sync(SECRET_ITEM(entry->data), nullptr, &error)) {
        status = SecretStatus::failed;
      }
      if (error) g_error_free(error);
    }
    return status;
  }
};

// Whether the environment names a session bus, so that asking for it never starts one.
bool namesSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A non-empty address is enough; whether a bus answers there shows only when connecting.
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || *runtime != '/') return false;
  std::error_code error;
  // The error_code form does not throw; a path that cannot be examined counts as no bus.
  return std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// Whether `connection` has the Secret Service running, or can start it.
bool offersSecretService(GDBusConnection* connection) {
  // Returns a reply the caller must unref, or null on failure. The expected type is checked by
  // GDBus, so the g_variant_get calls below can rely on the reply's shape. Each question waits at
  // most 5000 milliseconds.
  auto ask = [&](const char* method, GVariant* parameters, const GVariantType* type) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        method, parameters, type, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (error) g_error_free(error);
    return reply;
  };
  // A running service settles the matter. When this question fails or the answer is no, the list
  // of startable names is still tried.
  if (GVariant* owned = ask("NameHasOwner", g_variant_new("(s)", kServiceName),
                            G_VARIANT_TYPE("(b)"))) {
    gboolean has = FALSE;
    g_variant_get(owned, "(b)", &has);
    g_variant_unref(owned);
    if (has) return true;
  }
  bool activatable = false;
  if (GVariant* names = ask("ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"))) {
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(names, "(as)", &iter);
    // "&s" borrows each name from `names`, so the reply must stay alive until the loop is over.
    while (g_variant_iter_loop(iter, "&s", &name)) {
      if (std::string_view(name) == kServiceName) activatable = true;
    }
    g_variant_iter_free(iter);
    g_variant_unref(names);
  }
  return activatable;
}

}  // namespace

std::shared_ptr<SecretStore> SecretStore::secretService() {
  if (!namesSessionBus()) return nullptr;
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection) {
    if (error) g_error_free(error);
    return nullptr;
  }
  // The shared connection would end the process when the bus goes away; a lost bus only
  // makes the store fail.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  const bool offered = offersSecretService(connection);
  g_object_unref(connection);
  if (!offered) return nullptr;
  return std::make_shared<SecretServiceStore>();
}

std::shared_ptr<SecretStore> SecretStore::system() {
  static std::once_flag once;
  static std::shared_ptr<SecretStore> store;
  // The choice is made once and kept for the life of the process; threads that arrive during it
  // wait for the result. A program started without a session bus therefore stays on files even if
  // a bus appears later.
  std::call_once(once, [] {
    store = secretService();
    if (store) return;
    if (const auto support = AppGroupContainer::applicationSupport()) {
      store = files(*support / FileSecretStore::folderName);
    } else {
      store = none();
    }
  });
  return store;
}

}  // namespace velto
