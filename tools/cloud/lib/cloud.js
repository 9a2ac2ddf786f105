'use strict';
// The stand-in of the vendor cloud API: REST under /sync, the /device and /recover
// Socket.IO namespaces and /public/latest-version, over one HTTP server.
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const { Server } = require('socket.io');
const { Store, isPlainObject } = require('./store');
const { deviceDocument } = require('./seed');
const { localIso, UUID_SHAPE } = require('./ids');

const MAX_BODY_BYTES = 16 * 1024 * 1024;
const MAX_DEPTH = 64; // nesting of objects and arrays, as the application reads JSON
const MAX_ID_LENGTH = 200;

// Which pushed "action" type carries a table's changes to the other devices.
const ACTION_TYPES = {
  categories: 'category',
  units: 'unit',
  users: 'user',
  accounts: 'account',
  bonds: 'bond',
  journal_entries: 'journal_entry',
  fixed_assets: 'fixed_asset',
  depreciation_runs: 'depreciation_run',
  restaurant_tables: 'restaurant_table',
  fee_definitions: 'fee_definition',
  purchases: 'purchase',
  financial_periods: 'financial_period',
};
const ITEM_TYPES = ['item', 'service', 'add'];
// Tables without an action type whose deletions the devices apply from "data-deleted".
const DELETED_EVENT_TABLES = ['sales', 'sessions', 'stock_movements'];

class HttpFailure extends Error {
  constructor(status, code, message, extra = {}) {
    super(message || code);
    this.status = status;
    this.code = code;
    this.extra = extra;
  }
}

// "KorvalPOS/2.0.11" -> [2, 0, 11]; null for anything else.
function clientVersion(userAgent) {
  const match = /^KorvalPOS\/(\d+(?:\.\d+)*)/.exec(userAgent || '');
  return match ? match[1].split('.').map(Number) : null;
}

function versionBelow(version, minimum) {
  const length = Math.max(version.length, minimum.length);
  for (let i = 0; i < length; i++) {
    const a = version[i] || 0;
    const b = minimum[i] || 0;
    if (a !== b) return a < b;
  }
  return false;
}

class Cloud {
  // options: store, autoApprove (pairings need no approval: development and tests
  // only), latestVersion, minVersion, pingInterval, pingTimeout, tlsCert and tlsKey (PEM
  // files: HTTPS/WSS), log (one JSON object per call)
  constructor(options) {
    this.store = options.store;
    // A device document goes only to an installation whose pairing the shop approved.
    this.manualApproval = !options.autoApprove;
    this.latestVersion = options.latestVersion;
    // Set: "/public/latest-version" answers this text as it is, JSON or not.
    this.latestVersionBody = null;
    this.minVersion = options.minVersion ? options.minVersion.split('.').map(Number) : null;
    this.log = options.log || (() => {});
    this.pendingPairings = new Map(); // recovery id -> { socket that asked, event name }

    const handler = (req, res) => this.handleHttp(req, res);
    this.http = options.tlsCert
      ? https.createServer({ cert: fs.readFileSync(options.tlsCert), key: fs.readFileSync(options.tlsKey) }, handler)
      : http.createServer(handler);
    const ioOptions = {};
    if (options.pingInterval) ioOptions.pingInterval = options.pingInterval;
    if (options.pingTimeout) ioOptions.pingTimeout = options.pingTimeout;
    this.io = new Server(this.http, ioOptions);
    this.setUpDeviceNamespace();
    this.setUpRecoverNamespace();
  }

  listen(port, host) {
    return new Promise((resolve, reject) => {
      this.http.once('error', reject);
      this.http.listen(port, host, () => {
        this.http.off('error', reject);
        resolve(this.http.address());
      });
    });
  }

  close() {
    return new Promise((resolve) => {
      this.io.close(() => resolve());
    });
  }

  // ---- REST ----------------------------------------------------------------

  async handleHttp(req, res) {
    const url = new URL(req.url, 'http://stand-in');
    try {
      if (url.pathname === '/public/latest-version') {
        if (req.method !== 'GET') throw new HttpFailure(405, 'METHOD_NOT_ALLOWED');
        if (this.latestVersionBody !== null) {
          res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8' });
          return res.end(this.latestVersionBody);
        }
        return send(res, 200, { version: this.latestVersion });
      }
      const match = /^\/sync\/([^/]+)(?:\/([^/]+))?\/?$/.exec(url.pathname);
      if (!match) throw new HttpFailure(404, 'NOT_FOUND', `no route ${url.pathname}`);
      const table = decodeURIComponent(match[1]);
      const id = match[2] === undefined ? null : decodeURIComponent(match[2]);
      const device = this.checkClient(req);
      if (!Store.isTable(table)) throw new HttpFailure(404, 'UNKNOWN_TABLE', `unknown table "${table}"`);
      if (id !== null && (id === '' || id.length > MAX_ID_LENGTH)) {
        throw new HttpFailure(400, 'INVALID_ID', 'record id is empty or too long');
      }
      const rows = this.store.table(table);

      if (req.method === 'GET' && id === null) {
        return send(res, 200, [...rows.values()]);
      }
      if (req.method === 'GET') {
        const doc = rows.get(id);
        if (!doc) throw new HttpFailure(404, 'RECORD_NOT_FOUND');
        return send(res, 200, doc);
      }
      if (req.method === 'POST' && id === null) {
        const doc = await readDocument(req);
        if (typeof doc._id !== 'string' || doc._id === '' || doc._id.length > MAX_ID_LENGTH) {
          throw new HttpFailure(400, 'INVALID_DOCUMENT', 'the document needs an "_id" text');
        }
        if (rows.has(doc._id)) throw new HttpFailure(409, 'DUPLICATE_RECORD');
        const stored = normalise(table, doc, null);
        rows.set(stored._id, stored);
        this.store.saveOrUndo(() => rows.delete(stored._id));
        this.logRest(req, table, stored._id, device);
        this.announce(device, table, 'create', stored);
        return send(res, 201, { success: true, code: null, data: stored });
      }
      if (req.method === 'PUT' && id !== null) {
        const doc = await readDocument(req);
        if (doc._id !== undefined && doc._id !== null && doc._id !== id) {
          throw new HttpFailure(400, 'ID_MISMATCH', 'the document\'s "_id" differs from the path');
        }
        const old = rows.get(id);
        if (!old) throw new HttpFailure(404, 'RECORD_NOT_FOUND');
        const stored = normalise(table, { ...doc, _id: id }, old);
        rows.set(id, stored);
        this.store.saveOrUndo(() => rows.set(id, old));
        this.logRest(req, table, id, device);
        this.announce(device, table, 'update', stored);
        return send(res, 200, { success: true, code: null, data: stored });
      }
      if (req.method === 'DELETE' && id !== null) {
        const old = rows.get(id);
        if (!old) throw new HttpFailure(404, 'RECORD_NOT_FOUND');
        rows.delete(id);
        this.store.saveOrUndo(() => rows.set(id, old));
        this.logRest(req, table, id, device);
        this.announce(device, table, 'delete', id);
        return send(res, 200, { success: true, code: null, data: null });
      }
      throw new HttpFailure(405, 'METHOD_NOT_ALLOWED');
    } catch (err) {
      if (err instanceof HttpFailure) {
        return send(res, err.status, { success: false, code: err.code, message: err.message, ...err.extra });
      }
      this.log({ event: 'error', where: `${req.method} ${url.pathname}`, error: String(err && err.stack || err) });
      return send(res, 500, { success: false, code: 'SERVER_ERROR', message: 'internal error' });
    }
  }

  // The device-id header must name a known device; when a minimum version is set, an
  // outdated client's uploads are refused (its pulls are not: it retries them without end).
  checkClient(req) {
    if (this.minVersion && req.method !== 'GET') {
      const version = clientVersion(req.headers['user-agent']);
      if (!version || versionBelow(version, this.minVersion)) {
        throw new HttpFailure(426, 'CLIENT_TOO_OLD', 'update the application',
          { minVersion: this.minVersion.join('.') });
      }
    }
    const uuid = req.headers['device-id'];
    if (typeof uuid !== 'string' || !this.store.devices.has(uuid)) {
      throw new HttpFailure(401, 'UNKNOWN_DEVICE', 'the "device-id" header names no device of this cloud');
    }
    return uuid;
  }

  logRest(req, table, id, device) {
    this.log({ event: 'rest', method: req.method, table, id, deviceId: device });
  }

  // A change from one device reaches the shop's other connected devices.
  announce(fromDevice, table, operation, data) {
    let event;
    let payload;
    const type = table === 'items'
      ? (operation !== 'delete' && ITEM_TYPES.includes(data.type) ? data.type : 'item')
      : ACTION_TYPES[table];
    if (type) {
      event = 'action';
      payload = { type, operation, data };
    } else if (operation === 'delete' && DELETED_EVENT_TABLES.includes(table)) {
      event = 'data-deleted';
      payload = { table, recordId: data };
    } else {
      return;
    }
    for (const socket of this.io.of('/device').sockets.values()) {
      if (socket.data.uuid !== fromDevice) socket.emit(event, payload);
    }
  }

  // ---- /device ---------------------------------------------------------------

  setUpDeviceNamespace() {
    const ns = this.io.of('/device');
    ns.use((socket, next) => {
      const uuid = socket.handshake.query.uuid;
      if (typeof uuid !== 'string' || !this.store.devices.has(uuid)) {
        const err = new Error('UNKNOWN_DEVICE');
        err.data = { code: 'UNKNOWN_DEVICE' };
        return next(err);
      }
      socket.data.uuid = uuid;
      next();
    });
    ns.on('connection', (socket) => {
      socket.join(`device:${socket.data.uuid}`);
      this.log({ event: 'device-connected', deviceId: socket.data.uuid, socketId: socket.id });
      socket.on('register', (payload) => {
        const deviceId = isPlainObject(payload) ? payload.deviceId : undefined;
        this.log({ event: 'register', deviceId, socketId: socket.id, matches: deviceId === socket.data.uuid });
      });
      socket.on('disconnect', (reason) => {
        this.log({ event: 'device-disconnected', deviceId: socket.data.uuid, reason });
      });
      // Anything else a device sends is shown. A few diagnostic events answer, so a
      // Socket.IO client can be checked against a real server: "echo" (sent back, or
      // acknowledged with the same arguments), "whoami" (the handshake's query and auth)
      // and "leave" (the server closes the namespace).
      socket.onAny((event, ...args) => {
        if (event === 'register') return;
        const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
        this.log({ event: 'device-event', name: event, args, deviceId: socket.data.uuid });
        if (event === 'echo') {
          if (ack) ack(...args);
          else socket.emit('echo', ...args);
        } else if (event === 'whoami' && ack) {
          ack({ query: socket.handshake.query, auth: socket.handshake.auth, deviceId: socket.data.uuid });
        } else if (event === 'leave') {
          socket.disconnect();
        } else if (ack) {
          ack({ success: false, code: 'UNKNOWN_EVENT' });
        }
      });
    });
  }

  // Sends an event to every connected device, or to the sockets of one device uuid.
  push(event, payload, deviceId) {
    const ns = this.io.of('/device');
    const target = deviceId ? ns.to(`device:${deviceId}`) : ns;
    if (payload === undefined) target.emit(event);
    else target.emit(event, payload);
  }

  // ---- /recover --------------------------------------------------------------

  // A pairing belongs to the connection that asked with its code: the device document
  // goes to that socket alone, never to another one that presents the same code.
  setUpRecoverNamespace() {
    const ns = this.io.of('/recover');
    ns.on('connection', (socket) => {
      socket.on('join:recovery', (payload) => {
        const recoveryUuid = isPlainObject(payload) ? payload.recoveryUuid : undefined;
        if (typeof recoveryUuid !== 'string' || !UUID_SHAPE.test(recoveryUuid)) {
          this.log({ event: 'pairing-refused', reason: 'recoveryUuid is not a UUID' });
          return;
        }
        const id = recoveryUuid.toLowerCase();
        if (this.store.usedRecoveryIds.has(id)) {
          this.log({ event: 'pairing-refused', reason: 'recovery code already used', recoveryUuid });
          return;
        }
        const waiting = this.pendingPairings.get(id);
        if (waiting && waiting.socket !== socket && waiting.socket.connected) {
          this.log({ event: 'pairing-refused', reason: 'recovery code already asked for on another connection', recoveryUuid });
          return;
        }
        // The event is named by the code exactly as the installation sent it.
        this.pendingPairings.set(id, { socket, eventName: recoveryUuid });
        if (this.manualApproval) this.log({ event: 'pairing-request', recoveryUuid });
        else this.approve(recoveryUuid);
      });
      socket.on('disconnect', () => {
        for (const [id, waiting] of this.pendingPairings) {
          if (waiting.socket === socket) this.pendingPairings.delete(id);
        }
      });
    });
  }

  // Pairs the installation that asked with this recovery id, on the connection it asked
  // on. False when no such request is waiting (its connection gone, or never made).
  approve(recoveryUuid) {
    const id = String(recoveryUuid).toLowerCase();
    const waiting = this.pendingPairings.get(id);
    if (!waiting || !waiting.socket.connected || this.store.usedRecoveryIds.has(id)) return false;
    this.pendingPairings.delete(id);
    // A code pairs once, also across restarts: presented again it would hand out a device.
    this.store.usedRecoveryIds.add(id);
    const doc = this.deviceForPairing();
    waiting.socket.emit(waiting.eventName, doc);
    this.log({ event: 'paired', recoveryUuid: id, deviceId: doc.uuid, socketId: waiting.socket.id });
    return true;
  }

  // The first device of the shop not yet handed out, else a new device of the shop.
  deviceForPairing() {
    for (const [uuid, doc] of this.store.devices) {
      if (!this.store.pairedDevices.has(uuid)) {
        this.store.pairedDevices.add(uuid);
        this.store.saveOrUndo(() => this.store.pairedDevices.delete(uuid));
        return doc;
      }
    }
    const template = this.store.devices.values().next().value;
    const doc = deviceDocument(localIso(), template);
    this.store.devices.set(doc.uuid, doc);
    this.store.pairedDevices.add(doc.uuid);
    this.store.saveOrUndo(() => {
      this.store.devices.delete(doc.uuid);
      this.store.pairedDevices.delete(doc.uuid);
    });
    return doc;
  }
}

function normalise(table, doc, old) {
  const stored = old ? { ...old, ...doc } : { ...doc };
  // When the cloud took the change, apart from the device's own "lastModified": a device
  // holding an older offline deletion learns that the record changed after it.
  stored.updatedAt = localIso();
  // The device sends the roles as comma-joined text; its reader wants a list.
  if (table === 'users' && typeof stored.roles === 'string') {
    stored.roles = stored.roles.split(',');
  }
  // Only a new account's document carries a balance; an update keeps the cloud's.
  if (table === 'accounts' && typeof stored.balance !== 'number') {
    stored.balance = old && typeof old.balance === 'number' ? old.balance : 0.0;
  }
  return stored;
}

// Deepest nesting of objects and arrays in JSON text, counted before parsing so that a
// hostile document is refused before anything is built from it.
function nestingDepth(text) {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 0x5c) i++; // backslash: the next character is escaped
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) {
      inString = true;
    } else if (c === 0x5b || c === 0x7b) {
      depth++;
      if (depth > deepest) deepest = depth;
    } else if (c === 0x5d || c === 0x7d) {
      depth--;
    }
  }
  return deepest;
}

function readDocument(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    let failed = false;
    req.on('data', (chunk) => {
      if (failed) return;
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        failed = true;
        reject(new HttpFailure(413, 'BODY_TOO_LARGE'));
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      if (failed) return;
      const text = Buffer.concat(chunks).toString('utf8');
      if (nestingDepth(text) > MAX_DEPTH) {
        return reject(new HttpFailure(400, 'TOO_DEEP', `nested deeper than ${MAX_DEPTH}`));
      }
      let doc;
      try {
        doc = JSON.parse(text);
      } catch (err) {
        return reject(new HttpFailure(400, 'INVALID_JSON', err.message));
      }
      if (!isPlainObject(doc)) return reject(new HttpFailure(400, 'INVALID_DOCUMENT', 'the body must be a JSON object'));
      resolve(doc);
    });
    req.on('error', reject);
  });
}

function send(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
  });
  res.end(text);
}

module.exports = { Cloud, clientVersion, versionBelow };
