'use strict';
// The demo shop a fresh store starts with: its device, a full chart of accounts,
// an administrator, a small catalogue and its financial years (last year closed, this
// year open). Documents are in the cloud form that the application's record readers take.
const crypto = require('node:crypto');
const { argon2id, argon2Verify } = require('hash-wasm');
const { newId, newUuid, localIso } = require('./ids');

const ALL_ROLES = [
  'sell', 'sellIntoMinus', 'sellEdit', 'sales', 'buy', 'purchases', 'catch_receipt', 'receipt',
  'bonds', 'reports', 'customers', 'suppliers', 'posManage', 'userManage', 'inventoryManage',
  'settingsManage', 'closeSession',
];

// [number, name, type, subType, parent, heading]. Parents come before children; the
// numbers that posting looks up ("12101", "12102", "124", "125", "211", "216", "421",
// "422", "423", "511", "518", "521", "541", "12801") are all here.
const CHART = [
  ['1', 'الأصول', 'debtor', 'budget', null, true],
  ['11', 'الأصول الثابتة', 'debtor', 'budget', '1', true],
  ['111', 'الأراضي', 'debtor', 'budget', '11', false],
  ['112', 'المباني', 'debtor', 'budget', '11', false],
  ['113', 'الأثاث والمفروشات', 'debtor', 'budget', '11', false],
  ['114', 'السيارات', 'debtor', 'budget', '11', false],
  ['115', 'الأجهزة والمعدات', 'debtor', 'budget', '11', false],
  ['116', 'مجمع الإهلاك', 'creditor', 'budget', '11', false],
  ['12', 'الأصول المتداولة', 'debtor', 'budget', '1', true],
  ['121', 'النقدية', 'debtor', 'cash', '12', true],
  ['12101', 'الخزينة الرئيسية', 'debtor', 'cash', '121', false],
  ['12102', 'الدفع الإلكتروني', 'debtor', 'bank', '121', false],
  ['122', 'البنوك', 'debtor', 'bank', '12', true],
  ['12201', 'الحساب الجاري', 'debtor', 'bank', '122', false],
  ['123', 'أوراق القبض', 'debtor', 'receivable', '12', false],
  ['124', 'المخزون', 'debtor', 'budget', '12', true],
  ['125', 'العملاء', 'debtor', 'customer', '12', true],
  ['12501', 'عميل نقدي', 'debtor', 'customer', '125', false],
  ['126', 'مصروفات مدفوعة مقدماً', 'debtor', 'budget', '12', false],
  ['127', 'إيرادات مستحقة', 'debtor', 'budget', '12', false],
  ['128', 'أرصدة مدينة أخرى', 'debtor', 'budget', '12', true],
  ['12801', 'السلف', 'debtor', 'budget', '128', true],
  ['12802', 'تأمينات لدى الغير', 'debtor', 'budget', '128', false],
  ['2', 'الخصوم', 'creditor', 'budget', null, true],
  ['21', 'الخصوم المتداولة', 'creditor', 'budget', '2', true],
  ['211', 'الموردون', 'creditor', 'supplier', '21', true],
  ['21101', 'مورد عام', 'creditor', 'supplier', '211', false],
  ['212', 'أوراق الدفع', 'creditor', 'payable', '21', false],
  ['213', 'مصروفات مستحقة', 'creditor', 'budget', '21', false],
  ['214', 'إيرادات مقدمة', 'creditor', 'budget', '21', false],
  ['215', 'أرصدة دائنة أخرى', 'creditor', 'budget', '21', false],
  ['216', 'ضريبة القيمة المضافة', 'creditor', 'budget', '21', false],
  ['22', 'الخصوم طويلة الأجل', 'creditor', 'budget', '2', true],
  ['221', 'القروض طويلة الأجل', 'creditor', 'loan', '22', false],
  ['3', 'حقوق الملكية', 'creditor', 'equity', null, true],
  ['31', 'رأس المال', 'creditor', 'capital', '3', false],
  ['32', 'الاحتياطيات', 'creditor', 'equity', '3', false],
  ['33', 'الأرباح المحتجزة', 'creditor', 'equity', '3', false],
  ['34', 'جاري المالك', 'creditor', 'equity', '3', false],
  ['35', 'تمويل الشركاء', 'creditor', 'equity', '3', false],
  ['4', 'الإيرادات', 'creditor', 'profits_and_losses', null, true],
  ['41', 'الإيرادات الأخرى', 'creditor', 'profits_and_losses', '4', true],
  ['411', 'إيرادات متنوعة', 'creditor', 'profits_and_losses', '41', false],
  ['412', 'أرباح بيع الأصول', 'creditor', 'profits_and_losses', '41', false],
  ['42', 'صافي المبيعات', 'creditor', 'trading', '4', true],
  ['421', 'المبيعات', 'creditor', 'trading', '42', false],
  ['422', 'مردودات المبيعات', 'debtor', 'trading', '42', false],
  ['423', 'خصم المبيعات', 'debtor', 'trading', '42', false],
  ['5', 'المصروفات', 'debtor', 'profits_and_losses', null, true],
  ['51', 'المصروفات العمومية والإدارية', 'debtor', 'profits_and_losses', '5', true],
  ['511', 'الرواتب', 'debtor', 'profits_and_losses', '51', true],
  ['512', 'الإيجار', 'debtor', 'profits_and_losses', '51', false],
  ['513', 'الكهرباء والمياه', 'debtor', 'profits_and_losses', '51', false],
  ['514', 'الاتصالات والإنترنت', 'debtor', 'profits_and_losses', '51', false],
  ['515', 'الصيانة', 'debtor', 'profits_and_losses', '51', false],
  ['516', 'مصروف الإهلاك', 'debtor', 'profits_and_losses', '51', false],
  ['517', 'الرسوم الحكومية', 'debtor', 'profits_and_losses', '51', false],
  ['518', 'النثريات', 'debtor', 'profits_and_losses', '51', true],
  ['52', 'مردودات المشتريات', 'creditor', 'trading', '5', true],
  ['521', 'مردودات المشتريات', 'creditor', 'trading', '52', false],
  ['53', 'مصروفات البيع والتوزيع', 'debtor', 'profits_and_losses', '5', true],
  ['531', 'الدعاية والإعلان', 'debtor', 'profits_and_losses', '53', false],
  ['532', 'مصروفات النقل', 'debtor', 'profits_and_losses', '53', false],
  ['54', 'صافي المشتريات', 'debtor', 'trading', '5', true],
  ['541', 'المشتريات', 'debtor', 'trading', '54', false],
  ['542', 'خصم المشتريات', 'creditor', 'trading', '54', false],
  ['543', 'مصاريف الشراء', 'debtor', 'trading', '54', false],
  ['544', 'مسموحات المشتريات', 'creditor', 'trading', '54', false],
  ['6', 'حسابات المخزون', 'debtor', 'trading', null, true],
  ['61', 'مخزون أول المدة', 'debtor', 'trading', '6', false],
  ['62', 'مخزون آخر المدة', 'debtor', 'trading', '6', false],
];

// A document the application reads as a new device of the shop: counters at zero.
// A further device of the shop closes its periods where the shop does.
function deviceDocument(now, template, lastClosing) {
  const base = template ? { ...template } : {
    company: { _id: newId(), name: 'شركة كورفال التجريبية' },
    shopName: 'متجر كورفال التجريبي',
    shopNameEn: 'Korval Demo Shop',
    regNo: '1010000000',
    taxNo: '300000000000003',
    address: 'الرياض، شارع التجربة',
    addressEn: 'Riyadh, Demo Street',
    note: null,
    logo: null,
    taxPerc: 15.0,
    contacts: ['0500000000'],
    closeEvery: 12,
    gainOnDisposalAccountId: null,
    lossOnDisposalAccountId: null,
    globalDiscountPerc: 0.0,
    costAccountingEnabled: false,
    defaultLaborRate: 0.0,
    defaultMachineRate: 0.0,
    posTerminalMode: false,
    primaryHost: null,
    primaryDeviceId: null,
    primaryDeviceName: null,
  };
  return {
    _id: newId(),
    uuid: newUuid(),
    ...withoutIdentity(base),
    currentSell: '000000000',
    currentBuy: '000000000',
    currentBond: '000000000',
    currentJournalEntry: '000000000',
    lastClosing: lastClosing || base.lastClosing || now,
    createdAt: now,
    lastModified: now,
  };
}

function withoutIdentity(doc) {
  const { _id, uuid, ...rest } = doc;
  return rest;
}

function accountDocuments(now) {
  return CHART.map(([accountNo, name, type, subType, parentNo, heading]) => ({
    _id: newId(),
    name,
    accountNo,
    isGeneral: parentNo === null,
    isPrimary: heading,
    type,
    subType,
    phone: null,
    balance: 0.0,
    creditLimit: 0.0,
    taxNo: null,
    parentNo,
    relatedTo: null,
    address: null,
    archived: false,
    lastModified: now,
  }));
}

// libsodium's crypto_pwhash_str form at its interactive costs, which the
// application verifies as it is.
async function passwordHash(password) {
  return argon2id({
    password,
    salt: crypto.randomBytes(16),
    parallelism: 1,
    iterations: 2,
    memorySize: 65536,
    hashLength: 32,
    outputType: 'encoded',
  });
}

function catalogue(now) {
  const unit = (name, nameEn) => ({ _id: newId(), name, nameEn, lastModified: now });
  const units = {
    piece: unit('حبة', 'Piece'),
    carton: unit('كرتون', 'Carton'),
    kilo: unit('كيلو', 'Kilogram'),
    litre: unit('لتر', 'Litre'),
  };
  const category = (name, nameEn, reorderIndex) => ({
    _id: newId(), name, nameEn, type: 'sellAndPurchase', image: null,
    globalDiscountEnabled: false, reorderIndex, lastModified: now,
  });
  const categories = {
    drinks: category('مشروبات', 'Drinks', 1),
    bakery: category('مخبوزات', 'Bakery', 2),
    groceries: category('مواد غذائية', 'Groceries', 3),
  };

  const items = [];
  const item = (name, nameEn, cat, unitSpecs, reorderIndex) => {
    const id = newId();
    const itemUnits = unitSpecs.map(([u, serialNo, qty, price, purchasePrice]) => ({
      _id: newId(),
      unitId: u._id,
      item: id,
      name: u.name,
      nameEn: u.nameEn,
      serialNo,
      qty,
      price,
      purchasePrice,
      minSellPrice: 0.0,
      isScaleItem: false,
      pluCode: null,
      scaleUnit: null,
      lastModified: now,
    }));
    items.push({
      _id: id,
      name,
      nameEn,
      image: null,
      type: 'item',
      unit: itemUnits[0]._id,
      taxPerc: 15.0,
      price: null,
      category: cat._id,
      units: itemUnits,
      categoryName: cat.name,
      lowStockThreshold: 5,
      qtyReminderEnabled: false,
      expiryReminderEnabled: false,
      reorderIndex,
      lastModified: now,
    });
  };
  item('مياه معدنية 330 مل', 'Mineral water 330 ml', categories.drinks,
    [[units.piece, '6281000000011', 1.0, 1.5, 0.8], [units.carton, '6281000000028', 40.0, 50.0, 30.0]], 1);
  item('عصير برتقال 1 لتر', 'Orange juice 1 l', categories.drinks,
    [[units.litre, '6281000000035', 1.0, 8.5, 5.25]], 2);
  item('خبز أسمر', 'Brown bread', categories.bakery,
    [[units.piece, '6281000000042', 1.0, 4.0, 2.5]], 3);
  item('كرواسان بالجبن', 'Cheese croissant', categories.bakery,
    [[units.piece, '6281000000059', 1.0, 5.75, 3.0]], 4);
  item('أرز بسمتي', 'Basmati rice', categories.groceries,
    [[units.kilo, '6281000000066', 1.0, 12.0, 8.4], [units.carton, '6281000000073', 10.0, 110.0, 80.0]], 5);

  return {
    units: Object.values(units),
    categories: Object.values(categories),
    items,
  };
}

// A financial year as the application writes a period: from 00:00 of 1 January to
// 00:00 of 31 December, named as the application names a year-end period.
function yearPeriod(year, now, closedAt) {
  return {
    _id: newId(),
    periodName: `السنة المالية ${year}`,
    startDate: localIso(new Date(year, 0, 1)),
    endDate: localIso(new Date(year, 11, 31)),
    status: closedAt ? 'closed' : 'open',
    openingBalances: {},
    closingBalances: {},
    totalRevenue: 0.0,
    totalExpenses: 0.0,
    netIncome: 0.0,
    totalAssets: 0.0,
    totalLiabilities: 0.0,
    totalEquity: 0.0,
    closedBy: closedAt ? 'system' : null,
    closedAt: closedAt || null,
    notes: null,
    beginningInventoryValue: 0.0,
    endingInventoryValue: null,
    endingInventoryNote: null,
    adjustmentEntries: [],
    isYearEnd: 1,
    createdAt: now,
    lastModified: now,
  };
}

// Fills an empty store. `today` (a Date, default now) places the shop's open year.
// Returns what the operator needs to sign in.
async function seedDemoShop(store, { adminPassword, today = new Date() }) {
  const now = localIso(today);
  const year = today.getFullYear();
  // The shop closed last year on its last day; the periods follow on from there.
  const lastYear = yearPeriod(year - 1, now, localIso(new Date(year, 0, 1)));
  const device = deviceDocument(now, null, lastYear.endDate);
  store.devices.set(device.uuid, device);
  for (const period of [lastYear, yearPeriod(year, now, null)]) store.table('financial_periods').set(period._id, period);

  for (const doc of accountDocuments(now)) store.table('accounts').set(doc._id, doc);

  const password = adminPassword || crypto.randomBytes(9).toString('base64url');
  const admin = {
    _id: newId(),
    name: 'مدير النظام',
    username: 'admin',
    roles: [...ALL_ROLES],
    password: await passwordHash(password),
    lastModified: now,
  };
  store.table('users').set(admin._id, admin);

  const { units, categories, items } = catalogue(now);
  for (const doc of units) store.table('units').set(doc._id, doc);
  for (const doc of categories) store.table('categories').set(doc._id, doc);
  for (const doc of items) store.table('items').set(doc._id, doc);

  // A generated password is kept with the demo data, so that every start can say it again.
  if (!adminPassword) store.demoSignIn = { username: admin.username, password };
  return { username: admin.username, password, generated: !adminPassword };
}

// The demo sign-in kept with the data: null when none was generated; its password null
// once the administrator has changed it (or is gone).
async function demoSignIn(store) {
  const kept = store.demoSignIn;
  if (!kept) return null;
  const admin = [...store.table('users').values()].find((u) => u.username === kept.username);
  let valid = false;
  if (admin && typeof admin.password === 'string') {
    try {
      valid = await argon2Verify({ password: kept.password, hash: admin.password });
    } catch {
      valid = false; // a hash of another form: the kept password is no longer it
    }
  }
  return { username: kept.username, password: valid ? kept.password : null };
}

module.exports = { seedDemoShop, demoSignIn, deviceDocument, passwordHash, ALL_ROLES, CHART };
