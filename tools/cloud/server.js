#!/usr/bin/env node
'use strict';
// Stand-in of the vendor cloud API for tests and demos. See README.md.
const path = require('node:path');
const readline = require('node:readline');
const { Cloud } = require('./lib/cloud');
const { Store, StoreError } = require('./lib/store');
const { seedDemoShop, demoSignIn } = require('./lib/seed');

const USAGE = `usage: node server.js [options]
  --port N              port to listen on; 0 picks a free one (env KORVAL_CLOUD_PORT, default 8790)
  --host ADDRESS        address to listen on (env KORVAL_CLOUD_HOST, default 127.0.0.1)
  --data FILE           JSON file of the documents (env KORVAL_CLOUD_DATA, default data/store.json here)
  --auto-approve        pair every installation that asks, without approval: development
                        and tests only (env KORVAL_CLOUD_AUTO_APPROVE=1); otherwise a pairing
                        waits for the shop's "approve <id>" command
  --manual-approval     the default: pairings wait for approval
  --latest-version V    version announced at /public/latest-version (env KORVAL_CLOUD_LATEST_VERSION, default 2.0.11);
                        any text, so that clients can be tried with malformed ones
  --min-version V       refuse REST calls of older clients with 426 (env KORVAL_CLOUD_MIN_VERSION)
  --ping-interval MS    Socket.IO ping interval (default 25000)
  --ping-timeout MS     Socket.IO ping timeout (default 20000)
  --tls-cert FILE --tls-key FILE   serve HTTPS/WSS with this PEM certificate and key
  --seed-date YYYY-MM-DD  the day a new store is seeded as of, which places its open
                        financial year (env KORVAL_CLOUD_SEED_DATE, default today)
The administrator's password of a new store comes from KORVAL_CLOUD_ADMIN_PASSWORD,
else one is generated, kept in the data file and printed at every start while it
still signs in ({"event":"sign-in",...}).`;

function parseArguments(argv, env) {
  const options = {
    port: env.KORVAL_CLOUD_PORT ?? '8790',
    host: env.KORVAL_CLOUD_HOST || '127.0.0.1',
    data: env.KORVAL_CLOUD_DATA || path.join(__dirname, 'data', 'store.json'),
    autoApprove: ['1', 'true', 'yes'].includes(String(env.KORVAL_CLOUD_AUTO_APPROVE || '').toLowerCase()),
    latestVersion: env.KORVAL_CLOUD_LATEST_VERSION || '2.0.11',
    minVersion: env.KORVAL_CLOUD_MIN_VERSION || null,
    pingInterval: null,
    pingTimeout: null,
    tlsCert: null,
    tlsKey: null,
    seedDate: env.KORVAL_CLOUD_SEED_DATE || null,
  };
  const valued = {
    '--port': 'port', '--host': 'host', '--data': 'data', '--latest-version': 'latestVersion',
    '--min-version': 'minVersion', '--ping-interval': 'pingInterval', '--ping-timeout': 'pingTimeout',
    '--tls-cert': 'tlsCert', '--tls-key': 'tlsKey', '--seed-date': 'seedDate',
  };
  for (let i = 0; i < argv.length; i++) {
    let arg = argv[i];
    let value;
    const eq = arg.indexOf('=');
    if (arg.startsWith('--') && eq > 0) {
      value = arg.slice(eq + 1);
      arg = arg.slice(0, eq);
    }
    if (arg === '--help' || arg === '-h') {
      options.help = true;
    } else if (arg === '--auto-approve') {
      options.autoApprove = true;
    } else if (arg === '--manual-approval') {
      options.autoApprove = false;
    } else if (valued[arg]) {
      if (value === undefined) {
        if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
        value = argv[++i];
      }
      options[valued[arg]] = value;
    } else {
      throw new Error(`unknown option ${arg}`);
    }
  }
  const port = Number(options.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`bad port "${options.port}"`);
  options.port = port;
  for (const key of ['pingInterval', 'pingTimeout']) {
    if (options[key] === null) continue;
    const ms = Number(options[key]);
    if (!Number.isInteger(ms) || ms <= 0) throw new Error(`bad ${key} "${options[key]}"`);
    options[key] = ms;
  }
  if (options.minVersion !== null && !/^\d+(\.\d+)*$/.test(options.minVersion)) {
    throw new Error(`bad version "${options.minVersion}"`);
  }
  if (Boolean(options.tlsCert) !== Boolean(options.tlsKey)) throw new Error('--tls-cert and --tls-key go together');
  if (options.seedDate !== null) {
    const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(options.seedDate);
    const day = match && new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 12);
    if (!day || day.getMonth() !== Number(match[2]) - 1 || day.getDate() !== Number(match[3])) {
      throw new Error(`bad date "${options.seedDate}" (YYYY-MM-DD)`);
    }
    options.seedDate = day;
  }
  options.data = path.resolve(options.data);
  return options;
}

// One JSON object per line, so tests and scripts can follow what happens.
function log(entry) {
  process.stdout.write(`${JSON.stringify(entry)}\n`);
}

function runCommand(cloud, line) {
  const text = line.trim();
  if (!text) return;
  let command;
  if (text.startsWith('{')) {
    command = JSON.parse(text);
  } else {
    const [name, first, ...rest] = text.split(/\s+/);
    if (name === 'approve') command = { command: 'approve', recoveryUuid: first };
    else if (name === 'push') {
      const payloadText = text.replace(/^push\s+\S+\s*/, '');
      command = { command: 'push', event: first, payload: payloadText ? JSON.parse(payloadText) : undefined };
    } else if (name === 'latest-version') command = { command: 'latest-version', version: first };
    else command = { command: name };
  }
  switch (command.command) {
    case 'approve':
      log({ event: 'approve', recoveryUuid: command.recoveryUuid, ok: cloud.approve(command.recoveryUuid) });
      break;
    case 'push':
      if (typeof command.event !== 'string' || !command.event) throw new Error('push needs an event name');
      cloud.push(command.event, command.payload, command.deviceId);
      log({ event: 'pushed', name: command.event, deviceId: command.deviceId || null });
      break;
    case 'devices':
      log({
        event: 'devices',
        devices: [...cloud.store.devices.values()].map((d) => ({
          uuid: d.uuid, shopName: d.shopName, paired: cloud.store.pairedDevices.has(d.uuid),
        })),
      });
      break;
    case 'latest-version':
      // {"command":"latest-version","version":V} announces V; {"...","body":T} answers T as it is.
      if (typeof command.body === 'string') cloud.latestVersionBody = command.body;
      else {
        cloud.latestVersionBody = null;
        cloud.latestVersion = String(command.version ?? '');
      }
      log({ event: 'latest-version', version: cloud.latestVersion, body: cloud.latestVersionBody });
      break;
    case 'pending':
      log({ event: 'pending', recoveryUuids: [...cloud.pendingPairings.keys()] });
      break;
    default:
      log({ event: 'command-error', error: 'commands: approve <id> | push <event> [json] | devices | pending | latest-version <version>' });
  }
}

async function main() {
  let options;
  try {
    options = parseArguments(process.argv.slice(2), process.env);
  } catch (err) {
    process.stderr.write(`${err.message}\n${USAGE}\n`);
    process.exit(2);
  }
  if (options.help) {
    process.stdout.write(`${USAGE}\n`);
    return;
  }

  const store = new Store(options.data);
  try {
    if (!store.load()) {
      const admin = await seedDemoShop(store, {
        adminPassword: process.env.KORVAL_CLOUD_ADMIN_PASSWORD,
        today: options.seedDate || new Date(),
      });
      store.save();
      const entry = { event: 'seeded', data: options.data, username: admin.username };
      if (admin.generated) entry.password = admin.password;
      log(entry);
    }
    // At every start, so that whoever runs the demo finds the sign-in without the first run's output.
    const signIn = await demoSignIn(store);
    if (signIn) log({ event: 'sign-in', ...signIn });
  } catch (err) {
    if (err instanceof StoreError) {
      process.stderr.write(`${err.message}\n`);
      process.exit(1);
    }
    throw err;
  }

  let cloud;
  try {
    cloud = new Cloud({ ...options, store, log });
  } catch (err) {
    process.stderr.write(`cannot start: ${err.message}\n`);
    process.exit(1);
  }
  let address;
  try {
    address = await cloud.listen(options.port, options.host);
  } catch (err) {
    process.stderr.write(`cannot listen on ${options.host}:${options.port}: ${err.message}\n`);
    process.exit(1);
  }
  const host = address.family === 'IPv6' ? `[${address.address}]` : address.address;
  log({ event: 'listening', host: address.address, port: address.port, url: `${options.tlsCert ? 'https' : 'http'}://${host}:${address.port}`,
    manualApproval: !options.autoApprove });

  const input = readline.createInterface({ input: process.stdin });
  input.on('line', (line) => {
    try {
      runCommand(cloud, line);
    } catch (err) {
      log({ event: 'command-error', error: err.message });
    }
  });

  // Every change is already on disk; a client slow to hang up must not hold the exit.
  const stop = () => {
    setTimeout(() => process.exit(0), 500).unref();
    cloud.close().then(() => process.exit(0));
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main().catch((err) => {
  process.stderr.write(`${err.stack || err}\n`);
  process.exit(1);
});
