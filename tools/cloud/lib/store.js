'use strict';
// The stand-in's documents, kept in memory and written whole to one JSON file
// after every change (temporary file, then rename, so a crash never leaves half a file).
// The file is the owner's alone: it keeps the demo administrator's generated password.
const fs = require('node:fs');
const path = require('node:path');

const FORMAT = 1;

// Tables the device may send or pull. Anything else is refused, so a path segment
// never becomes an arbitrary key.
const TABLES = Object.freeze([
  'items', 'sales', 'purchases', 'users', 'categories', 'units', 'accounts',
  'financial_periods', 'sessions', 'bonds', 'stock_movements', 'journal_entries',
  'devices', 'restaurant_tables', 'fee_definitions', 'fixed_assets', 'depreciation_runs',
]);

class StoreError extends Error {}

class Store {
  constructor(file) {
    this.file = file;
    this.devices = new Map();      // uuid -> device document
    this.pairedDevices = new Set(); // uuids handed out by a pairing
    this.usedRecoveryIds = new Set(); // pairing codes already approved (lower case)
    this.tables = new Map(TABLES.map((t) => [t, new Map()]));
    this.demoSignIn = null; // { username, password } of a generated demo password
  }

  static isTable(name) {
    return TABLES.includes(name);
  }

  // False when there is no file yet; throws StoreError when the file cannot be used,
  // leaving it untouched.
  load() {
    let text;
    try {
      text = fs.readFileSync(this.file, 'utf8');
    } catch (err) {
      if (err.code === 'ENOENT') return false;
      throw new StoreError(`cannot read ${this.file}: ${err.message}`);
    }
    let data;
    try {
      data = JSON.parse(text);
    } catch (err) {
      throw new StoreError(`${this.file} is not JSON: ${err.message}`);
    }
    if (!isPlainObject(data) || data.format !== FORMAT) {
      throw new StoreError(`${this.file} is not a stand-in cloud store (format ${FORMAT})`);
    }
    for (const doc of arrayOr(data.devices, 'devices')) {
      if (!isPlainObject(doc) || typeof doc.uuid !== 'string' || doc.uuid === '') {
        throw new StoreError(`${this.file}: a device document has no "uuid"`);
      }
      this.devices.set(doc.uuid, doc);
    }
    for (const uuid of arrayOr(data.pairedDevices, 'pairedDevices')) {
      if (typeof uuid === 'string') this.pairedDevices.add(uuid);
    }
    for (const id of arrayOr(data.usedRecoveryIds, 'usedRecoveryIds')) {
      if (typeof id === 'string') this.usedRecoveryIds.add(id);
    }
    const signIn = data.demoSignIn;
    if (isPlainObject(signIn) && typeof signIn.username === 'string' && typeof signIn.password === 'string') {
      this.demoSignIn = { username: signIn.username, password: signIn.password };
    }
    const tables = isPlainObject(data.tables) ? data.tables : {};
    for (const name of Object.keys(tables)) {
      if (!Store.isTable(name)) throw new StoreError(`${this.file}: unknown table "${name}"`);
      const rows = this.tables.get(name);
      for (const doc of arrayOr(tables[name], `tables.${name}`)) {
        if (!isPlainObject(doc) || typeof doc._id !== 'string' || doc._id === '') {
          throw new StoreError(`${this.file}: a document of "${name}" has no "_id"`);
        }
        rows.set(doc._id, doc);
      }
    }
    return true;
  }

  save() {
    const tables = {};
    for (const [name, rows] of this.tables) tables[name] = [...rows.values()];
    const data = {
      format: FORMAT,
      devices: [...this.devices.values()],
      pairedDevices: [...this.pairedDevices],
      usedRecoveryIds: [...this.usedRecoveryIds],
      tables,
    };
    if (this.demoSignIn) data.demoSignIn = this.demoSignIn;
    fs.mkdirSync(path.dirname(this.file), { recursive: true });
    const temporary = `${this.file}.${process.pid}.tmp`;
    try {
      fs.writeFileSync(temporary, JSON.stringify(data, null, 1), { mode: 0o600 });
      fs.renameSync(temporary, this.file);
    } catch (err) {
      try {
        fs.rmSync(temporary, { force: true });
      } catch {
        // what is left over is overwritten by the next save
      }
      throw err;
    }
  }

  // Saves after a change already made in memory; when the file cannot be written,
  // undo() takes the change back, so memory is never ahead of the file.
  saveOrUndo(undo) {
    try {
      this.save();
    } catch (err) {
      undo();
      throw err;
    }
  }

  table(name) {
    return this.tables.get(name);
  }
}

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function arrayOr(value, what) {
  if (value === undefined) return [];
  if (!Array.isArray(value)) throw new StoreError(`"${what}" is not a list`);
  return value;
}

module.exports = { Store, StoreError, TABLES, isPlainObject };
