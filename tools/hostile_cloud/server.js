#!/usr/bin/env node
'use strict';
// A cloud that misbehaves on purpose, for testing the application's Socket.IO client:
// it speaks just enough WebSocket, Engine.IO 4 and Socket.IO 5 (node's built-ins only)
// to be joined on any namespace, then does what its scenario says. See README.md.
const crypto = require('node:crypto');
const http = require('node:http');

const SCENARIOS = {
  // An event nested 60,000 deep, then a plain one.
  deep(peer) {
    peer.event(`["action",${'['.repeat(60000)}${']'.repeat(60000)}]`);
    peer.event('["after",{"ok":true}]');
  },
  // One text frame of 50 MB, on the first connection only.
  huge(peer, count) {
    if (count === 1) peer.sendText(`${peer.prefix('2')}["big","${'x'.repeat(50 * 1024 * 1024)}"]`);
  },
  // Packets of the wrong shape or with values of the wrong types, then a plain event.
  'wrong-types'(peer) {
    for (const packet of [
      `${peer.prefix('2')}{"not":"an array"}`,
      `${peer.prefix('2')}[5,"x"]`,
      `${peer.prefix('2')}[]`,
      `${peer.prefix('2')}["action",{"type":7,"operation":["x"],"data":"not a document"}]`,
      `${peer.prefix('2')}["action","just text"]`,
      `${peer.prefix('2')}["sync-request",{"table":12}]`,
      `${peer.prefix('2')}["data-deleted",{"table":null,"recordId":{}}]`,
      `${peer.prefix('2')}["action",{"type":"journal_entry","operation":"create","data":{"_id":1e999}}]`,
      `${peer.prefix('2')}["action",{"type":"journal_entry","operation":"create","data":{"_id":"je-hostile",`
        + '"serialNo":"1","lines":[{"accountId":"acc-0","debit":"NaN","credit":0}]}}]',
      `${peer.prefix('2')}["broken"`,
      `${peer.prefix('5')}1-["binary",{"_placeholder":true,"num":0}]`,
      `${peer.prefix('9')}`,
      '4x',
      '9unknown engine packet',
      '',
    ]) {
      peer.sendText(packet);
    }
    peer.sendBinary(Buffer.from([1, 2, 3]));
    peer.event('["after",{"ok":true}]');
  },
  // The server closes the namespace right after each of the first three connections.
  'ns-disconnect'(peer, count) {
    if (count <= 3) setTimeout(() => peer.sendText(peer.prefix('1')), 50);
  },
  // 5,000 unit actions in two bursts, each written at once: 4,000 creates, then, while
  // the client is still at work on those, 500 renames and 500 deletions of them.
  flood(peer, count) {
    if (count !== 1) return;
    const action = (operation, data) => peer.eventFrame(`["action",${JSON.stringify({ type: 'unit', operation, data })}]`);
    const created = [];
    for (let i = 0; i < 4000; i++) created.push(action('create', { _id: `flood-${i}`, name: `first ${i}`, nameEn: `first ${i}` }));
    peer.sendFrames(created);
    setTimeout(() => {
      const changed = [];
      for (let i = 0; i < 500; i++) changed.push(action('update', { _id: `flood-${i}`, name: `second ${i}`, nameEn: `second ${i}` }));
      for (let i = 500; i < 1000; i++) changed.push(action('delete', `flood-${i}`));
      changed.push(peer.eventFrame('["after",{"ok":true}]'));
      peer.sendFrames(changed);
      log({ event: 'flooded', actions: 5000 });
    }, 5);
  },
};

// Scenarios whose REST calls (any path under /sync) are answered 200 with a body of
// --reply-mb MB (default 600) whose size is never announced: sent in chunks, or ended
// by closing the connection.
const BIG_REPLIES = { 'big-reply': 'chunked', 'big-reply-close': 'close' };

// Refusals before the namespace is joined: the first two attempts get a CONNECT_ERROR.
const REFUSALS = { 'connect-error': 2 };

function parseArguments(argv) {
  const options = { port: 0, scenario: null, replyMb: 600 };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--port') options.port = Number(argv[++i]);
    else if (arg === '--reply-mb') options.replyMb = Number(argv[++i]);
    else if (arg === '--scenario') options.scenario = argv[++i];
    else throw new Error(`unknown option ${arg}`);
  }
  const known = [...Object.keys(SCENARIOS), ...Object.keys(REFUSALS), ...Object.keys(BIG_REPLIES)];
  if (!known.includes(options.scenario)) throw new Error(`--scenario is one of: ${known.join(', ')}`);
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error('bad --port');
  if (!Number.isInteger(options.replyMb) || options.replyMb < 1) throw new Error('bad --reply-mb');
  return options;
}

function log(entry) {
  process.stdout.write(`${JSON.stringify(entry)}\n`);
}

// One WebSocket frame from the server: never masked, always final.
function frame(opcode, payload) {
  let header;
  if (payload.length < 126) {
    header = Buffer.from([0x80 | opcode, payload.length]);
  } else if (payload.length < 65536) {
    header = Buffer.alloc(4);
    header[0] = 0x80 | opcode;
    header[1] = 126;
    header.writeUInt16BE(payload.length, 2);
  } else {
    header = Buffer.alloc(10);
    header[0] = 0x80 | opcode;
    header[1] = 127;
    header.writeBigUInt64BE(BigInt(payload.length), 2);
  }
  return Buffer.concat([header, payload]);
}

class Peer {
  constructor(socket, scenario, state) {
    this.socket = socket;
    this.scenario = scenario;
    this.state = state;
    this.namespace = '/';
    this.pending = Buffer.alloc(0);
    socket.on('data', (data) => this.receive(data));
    socket.on('close', () => log({ event: 'closed' }));
    socket.on('error', () => {});
  }

  prefix(type) {
    return `4${type}${this.namespace === '/' ? '' : `${this.namespace},`}`;
  }

  sendText(text) {
    if (!this.socket.destroyed) this.socket.write(frame(0x1, Buffer.from(text, 'utf8')));
  }

  // Several frames in one write: the client gets them as one burst.
  sendFrames(frames) {
    if (!this.socket.destroyed) this.socket.write(Buffer.concat(frames));
  }

  eventFrame(json) {
    return frame(0x1, Buffer.from(`${this.prefix('2')}${json}`, 'utf8'));
  }

  sendBinary(buffer) {
    if (!this.socket.destroyed) this.socket.write(frame(0x2, buffer));
  }

  event(json) {
    this.sendText(`${this.prefix('2')}${json}`);
  }

  receive(data) {
    this.pending = Buffer.concat([this.pending, data]);
    for (;;) {
      if (this.pending.length < 2) return;
      const opcode = this.pending[0] & 0x0f;
      let length = this.pending[1] & 0x7f;
      let offset = 2;
      if (length === 126) {
        if (this.pending.length < 4) return;
        length = this.pending.readUInt16BE(2);
        offset = 4;
      } else if (length === 127) {
        if (this.pending.length < 10) return;
        length = Number(this.pending.readBigUInt64BE(2));
        offset = 10;
      }
      const masked = (this.pending[1] & 0x80) !== 0;
      const maskAt = offset;
      if (masked) offset += 4;
      if (this.pending.length < offset + length) return;
      const payload = Buffer.from(this.pending.subarray(offset, offset + length));
      if (masked) for (let i = 0; i < payload.length; i++) payload[i] ^= this.pending[maskAt + (i % 4)];
      this.pending = this.pending.subarray(offset + length);
      if (opcode === 0x8) {
        if (!this.socket.destroyed) this.socket.end(frame(0x8, payload.subarray(0, 2)));
        log({ event: 'client-close', code: payload.length >= 2 ? payload.readUInt16BE(0) : null });
        return;
      }
      if (opcode === 0x9) this.socket.write(frame(0xa, payload));
      else if (opcode === 0x1) this.onText(payload.toString('utf8'));
    }
  }

  onText(text) {
    if (!text.startsWith('40')) {
      if (text.startsWith('42')) log({ event: 'client-event', packet: text.slice(0, 200) });
      return;
    }
    // A namespace CONNECT: "40", then the namespace and a comma unless it is "/".
    const rest = text.slice(2);
    const comma = rest.indexOf(',');
    this.namespace = rest.startsWith('/') ? (comma < 0 ? rest : rest.slice(0, comma)) : '/';
    const count = (this.state.connects = (this.state.connects || 0) + 1);
    const refusals = REFUSALS[this.scenario] || 0;
    if (count <= refusals) {
      log({ event: 'refused', count });
      this.sendText(`${this.prefix('4')}{"message":"not now"}`);
      return;
    }
    log({ event: 'namespace-connect', count, namespace: this.namespace });
    this.sendText(`${this.prefix('0')}{"sid":"${crypto.randomUUID()}"}`);
    if (SCENARIOS[this.scenario]) SCENARIOS[this.scenario](this, count - refusals);
  }
}

// Streams `megabytes` of a JSON array's inside, minding back-pressure, until all is sent
// or the client hangs up; says how far it got.
function streamBigReply(req, res, framing, megabytes) {
  const socket = req.socket;
  const chunk = Buffer.alloc(1024 * 1024, '0,');
  let sent = 0;
  let ended = false;
  const finish = (complete) => {
    if (ended) return;
    ended = true;
    log({ event: 'reply-ended', path: req.url, megabytes: sent, complete });
    if (!complete) return;
    if (framing === 'chunked') res.end();
    else socket.end();
  };
  socket.on('close', () => finish(false));
  // Chunked through node's own response; the other framing written by hand, with no
  // length and no chunks: the body ends where the connection does.
  const write = framing === 'chunked' ? (data) => res.write(data) : (data) => socket.write(data);
  if (framing === 'chunked') res.writeHead(200, { 'Content-Type': 'application/json' });
  else socket.write('HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n');
  log({ event: 'reply-started', path: req.url, framing });
  const pump = () => {
    while (!ended && sent < megabytes) {
      sent += 1;
      if (!write(chunk)) {
        (framing === 'chunked' ? res : socket).once('drain', pump);
        return;
      }
    }
    if (sent >= megabytes) finish(true);
  };
  pump();
}

function main() {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`${err.message}\nusage: node server.js --scenario NAME [--port N] [--reply-mb N]\n`);
    process.exit(2);
  }
  const state = {};
  const server = http.createServer((req, res) => {
    const framing = BIG_REPLIES[options.scenario];
    if (framing && req.url.startsWith('/sync/')) {
      // The request's own body is read and dropped first.
      req.resume();
      req.on('end', () => streamBigReply(req, res, framing, options.replyMb));
      return;
    }
    res.writeHead(404);
    res.end();
  });
  server.on('upgrade', (req, socket) => {
    const key = req.headers['sec-websocket-key'];
    if (!req.url.startsWith('/socket.io/') || typeof key !== 'string') {
      socket.destroy();
      return;
    }
    const accept = crypto.createHash('sha1').update(`${key}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest('base64');
    socket.write(['HTTP/1.1 101 Switching Protocols', 'Upgrade: websocket', 'Connection: Upgrade',
      `Sec-WebSocket-Accept: ${accept}`, '', ''].join('\r\n'));
    const peer = new Peer(socket, options.scenario, state);
    peer.sendText(`0${JSON.stringify({
      sid: crypto.randomUUID(), upgrades: [], pingInterval: 25000, pingTimeout: 20000, maxPayload: 1000000,
    })}`);
    log({ event: 'connection' });
  });
  server.listen(options.port, '127.0.0.1', () => {
    log({ event: 'listening', port: server.address().port, scenario: options.scenario });
  });
  const stop = () => process.exit(0);
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main();
